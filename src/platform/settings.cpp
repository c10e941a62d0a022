/*
 * Defines the single object whose fields the header's short names reference.
 */
#include "platform/settings.h"

Settings settings;
