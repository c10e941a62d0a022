#include "functions/saved_block.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/messages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is out of bounds for the address sanitizer until it is handed
// out again, so a use after release is still reported.
#define KEPT_BLOCK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KEPT_BLOCK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KEPT_BLOCK_POISON(p, n) ((void)(p), (void)(n))
#define KEPT_BLOCK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

int saved_blocks_live = 0;

// Released blocks are kept for the next allocation instead of going back to
// the heap: a function call takes one to four blocks, and zeroing a fresh
// block of full-length numbers costs more than the work of a short function.
// A block handed out is all zeros, as calloc gives it. The numbers keep the
// rule that every digit position at or past their count holds 0 (each move
// into a SavedNumber clears what lies between its new count and its old
// one), so zeroing the first `count` positions of each number handed out
// makes a released block all zeros again.
namespace {

struct alignas(16) BlockHeader {
    int capacity;    // numbers the block has room for
    int handed_out;  // numbers asked for when it was last allocated
};
static_assert(sizeof(BlockHeader) % alignof(SavedNumber) == 0);

SavedNumber *numbers_of(BlockHeader *h) { return reinterpret_cast<SavedNumber *>(h + 1); }

// The kept blocks, given back to the heap when the program ends, so that a
// leak check at exit finds nothing left.
constexpr int kept_blocks = 8;
struct KeptBlocks {
    BlockHeader *blocks[kept_blocks] = {};
    int count = 0;
    ~KeptBlocks() {
        for (int i = 0; i < count; i++) {
            KEPT_BLOCK_UNPOISON(numbers_of(blocks[i]), (size_t)blocks[i]->capacity * sizeof(SavedNumber));
            std::free(blocks[i]);
        }
        count = 0;
    }
};
KeptBlocks keep;
BlockHeader **const kept = keep.blocks;
int &kept_count = keep.count;

BlockHeader *header_of(SavedNumber *block) { return reinterpret_cast<BlockHeader *>(block) - 1; }

// The smallest kept block with room for n numbers, taken out of the keep.
BlockHeader *take_kept(int n) {
    int best = -1;
    for (int i = 0; i < kept_count; i++)
        if (kept[i]->capacity >= n && (best < 0 || kept[i]->capacity < kept[best]->capacity)) best = i;
    if (best < 0) return nullptr;
    BlockHeader *h = kept[best];
    kept[best] = kept[--kept_count];
    KEPT_BLOCK_UNPOISON(numbers_of(h), (size_t)h->capacity * sizeof(SavedNumber));
    return h;
}

[[maybe_unused]] bool all_zero(BlockHeader *h) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(numbers_of(h));
    for (size_t i = 0; i < (size_t)h->capacity * sizeof(SavedNumber); i++)
        if (p[i] != 0) return false;
    return true;
}

}  // namespace

int saved_block_allocate(int n, SavedNumber **block) {
    *block = nullptr;
    bool refused = saved_block_fail_after == 0;
    if (saved_block_fail_after >= 0) saved_block_fail_after--;
    if (refused) return fail(msg_insufficient_memory);
    BlockHeader *h = take_kept(n);
    if (h == nullptr) {
        // calloc: every digit position past a count of 0 must hold 0.
        h = static_cast<BlockHeader *>(std::calloc(1, sizeof(BlockHeader) + (size_t)n * sizeof(SavedNumber)));
        if (h == nullptr) return fail(msg_insufficient_memory);
        h->capacity = n;
    }
    assert(all_zero(h));
    h->handed_out = n;
    *block = numbers_of(h);
    saved_blocks_live++;
    return 1;
}

void saved_block_release(SavedNumber *block) {
    if (block == nullptr) return;
    saved_blocks_live--;
    BlockHeader *h = header_of(block);
    if (kept_count == kept_blocks) {
        std::free(h);
        return;
    }
    for (int i = 0; i < h->handed_out; i++) {
        SavedNumber &s = block[i];
        int n = s.count < 0 ? 0 : s.count > max_work_digits ? max_work_digits : s.count;
        std::memset(s.digits, 0, (size_t)n * sizeof s.digits[0]);
        s.exponent = 0;
        s.sign = 0;
        s.count = 0;
    }
    KEPT_BLOCK_POISON(numbers_of(h), (size_t)h->capacity * sizeof(SavedNumber));
    kept[kept_count++] = h;
}
