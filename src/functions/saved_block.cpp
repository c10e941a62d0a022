#include "functions/saved_block.h"

#include <cstdlib>

#include "platform/messages.h"

int saved_blocks_live = 0;

int saved_block_allocate(int n, SavedNumber **block) {
    *block = nullptr;
    bool refused = saved_block_fail_after == 0;
    if (saved_block_fail_after >= 0) saved_block_fail_after--;
    // calloc: every digit position past a count of 0 must hold 0.
    if (!refused) *block = static_cast<SavedNumber *>(std::calloc((size_t)n, sizeof(SavedNumber)));
    if (*block == nullptr) return fail(msg_insufficient_memory);
    saved_blocks_live++;
    return 1;
}

void saved_block_release(SavedNumber *block) {
    if (block == nullptr) return;
    saved_blocks_live--;
    std::free(block);
}
