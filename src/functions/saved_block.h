// Heap blocks of SavedNumbers for the elementary functions: a routine takes
// all of its intermediate numbers as one block for one call and releases it
// on every path out. Tests can make an allocation fail on purpose.
#pragma once
#include "arith/number.h"
#include "platform/test_hooks.h"

// *block = n zeroed SavedNumbers in one heap block; 0 after
// "** Insufficient Memory **" when the heap refuses (then *block is nullptr).
[[nodiscard]] int saved_block_allocate(int n, SavedNumber **block);
void saved_block_release(SavedNumber *block);

// A test makes an allocation fail with saved_block_fail_after (test_hooks.h).
// Blocks allocated and not yet released, for leak checks in tests.
extern int saved_blocks_live;
