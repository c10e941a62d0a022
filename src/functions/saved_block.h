// Heap blocks of SavedNumbers for the elementary functions: a routine takes
// all of its intermediate numbers as one block for one call and releases it
// on every path out. Tests can make an allocation fail on purpose.
#pragma once
#include "arith/number.h"

// *block = n zeroed SavedNumbers in one heap block; 0 after
// "** Insufficient Memory **" when the heap refuses (then *block is nullptr).
[[nodiscard]] int saved_block_allocate(int n, SavedNumber **block);
void saved_block_release(SavedNumber *block);

// Test hook: the allocation after this many successful ones fails, as if the
// heap were exhausted; -1 (the default) never.
extern int saved_block_fail_after;
// Blocks allocated and not yet released, for leak checks in tests.
extern int saved_blocks_live;
