// Heap blocks of SavedNumbers for the elementary functions: a routine takes
// all of its intermediate numbers as one block for one call, held by a
// SavedBlock that gives it back on every path out. Tests can make an
// allocation fail on purpose.
#pragma once
#include "arith/number.h"
#include "platform/test_hooks.h"

// *block = n zeroed SavedNumbers in one heap block; 0 after
// "** Insufficient Memory **" when the heap refuses (then *block is nullptr).
[[nodiscard]] int saved_block_allocate(int n, SavedNumber **block);
void saved_block_release(SavedNumber *block);

// One call's block of SavedNumbers, released when the holder goes out of
// scope (or earlier by release(), before a nested routine takes its own).
struct SavedBlock {
    SavedNumber *numbers = nullptr;

    SavedBlock() = default;
    SavedBlock(const SavedBlock &) = delete;
    SavedBlock &operator=(const SavedBlock &) = delete;
    ~SavedBlock() { release(); }

    [[nodiscard]] int allocate(int n) { return saved_block_allocate(n, &numbers); }
    void release() {
        saved_block_release(numbers);
        numbers = nullptr;
    }
    SavedNumber &operator[](int i) { return numbers[i]; }
};

// A test makes an allocation fail with saved_block_fail_after (test_hooks.h).
// Blocks allocated and not yet released, for leak checks in tests.
extern int saved_blocks_live;
