#include "commands/undo_commands.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "arith/number.h"
#include "arith/precision.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "store/record_file.h"

namespace {

// Chunks that copies are done with, a few of them kept for the next copies:
// a new chunk is cleared so that all of it is in memory from the start, as
// the undo bound counts it, and clearing 69 KB on the first change of every
// line cost more than the line's own work at short lengths and pushed it
// out of the first-level cache. A kept chunk is taken as it is (every copy
// in it is written before it is read). At most `most` chunks of one size
// are kept; they are outside the bound.
struct SpareChunks {
    static constexpr int most = 4;
    size_t bytes = 0;
    int count = 0;
    uint8_t *chunk[most] = {};

    SpareChunks() = default;
    SpareChunks(const SpareChunks &) = delete;
    SpareChunks &operator=(const SpareChunks &) = delete;
    ~SpareChunks() {
        for (int i = 0; i < count; i++) delete[] chunk[i];
    }
};

// Defined before the journal, so that it outlives the journal's chunks.
SpareChunks spare_chunks;

// Gives a chunk back: kept while there is room, freed otherwise.
struct ChunkRelease {
    size_t bytes = 0;
    void operator()(uint8_t *p) const {
        SpareChunks &s = spare_chunks;
        if (s.count == 0) s.bytes = bytes;
        if (s.count < SpareChunks::most && s.bytes == bytes)
            s.chunk[s.count++] = p;
        else
            delete[] p;
    }
};

using Chunk = std::unique_ptr<uint8_t[], ChunkRelease>;

// A chunk of `bytes`: a kept one, or a new one cleared.
Chunk take_chunk(size_t bytes) {
    SpareChunks &s = spare_chunks;
    if (s.count > 0 && s.bytes == bytes) return Chunk(s.chunk[--s.count], ChunkRelease{bytes});
    return Chunk(new uint8_t[bytes](), ChunkRelease{bytes});
}

// Copies of records of one file, each with its index, kept in chunks of a
// fixed size so that the memory held grows in small steps and never by
// doubling a large block.
struct RecordCopies {
    static constexpr int per_chunk = 64;
    uint16_t record_size = 0;
    std::vector<int32_t> index;
    std::vector<Chunk> chunks;

    size_t size() const { return index.size(); }
    uint8_t *at(size_t i) const { return chunks[i / per_chunk].get() + (i % per_chunk) * record_size; }
    size_t chunk_bytes() const { return (size_t)per_chunk * record_size; }
    size_t memory() const { return chunks.size() * chunk_bytes() + index.capacity() * sizeof(int32_t); }
    // What one more copy may add to memory() at most.
    size_t growth_for_one() const {
        size_t chunk = size() % per_chunk == 0 ? chunk_bytes() : 0;
        size_t grow = index.size() == index.capacity() ? std::max<size_t>(index.capacity(), 16) * sizeof(int32_t) : 0;
        return chunk + grow;
    }
    void push(int32_t k, const uint8_t *bytes) {
        if (size() % per_chunk == 0) chunks.push_back(take_chunk(chunk_bytes()));
        index.push_back(k);
        std::memcpy(at(size() - 1), bytes, record_size);
    }
    // Keeps the copies for which keep(i) holds, in their order, and frees the rest.
    template <typename Keep>
    void keep_if(Keep keep) {
        size_t to = 0;
        for (size_t i = 0; i < size(); i++)
            if (keep(i)) {
                if (to != i) {
                    index[to] = index[i];
                    std::memcpy(at(to), at(i), record_size);
                }
                to++;
            }
        index.resize(to);
        index.shrink_to_fit();
        chunks.resize((to + per_chunk - 1) / per_chunk);
    }
    void clear() {
        std::vector<int32_t>().swap(index);
        chunks.clear();
    }
};

// One file's side of a step: its record count and the copied records as
// they are at the other end of the step; records that are the file's
// template there (a register never stored) are noted by index alone.
struct FileSide {
    int32_t record_count = 0;
    RecordCopies records;
    std::vector<int32_t> templated;

    size_t index_memory() const { return records.memory() + templated.capacity() * sizeof(int32_t); }
    // As a step: undoing turns each templated record into a copy, which
    // counts in full from the start (and a chunk more for the rounding).
    size_t step_memory() const {
        size_t converted = templated.empty() ? 0 : (templated.size() + RecordCopies::per_chunk) * records.record_size;
        return index_memory() + converted;
    }
};

// A line that changed something, as it is at the other end from the present:
// an undo step holds the state before the line, a redo step (after UNDO
// swapped it) the state after it.
struct Step {
    Settings settings;
    FileSide files[2];  // STACK.VAR, REG.VAR

    size_t memory() const { return sizeof(Step) + files[0].step_memory() + files[1].step_memory(); }
};

struct Journal {
    bool watching = false;
    bool suspended = false;         // the journal's own writes are no changes of a line
    bool too_large = false;         // the current line's changes passed the bound
    Step line;                      // the current line: its start and its first copies
    std::vector<uint64_t> seen[2];  // per file, a bit per record copied in this line
    std::deque<Step> undo, redo;
    size_t history_memory = 0;  // of the steps in undo and redo
    size_t high_water = 0;      // the most memory held at once
    RecordObserver observer{};
};

Journal journal;

RecordFile *file_of(int f) { return f == 0 ? stack_file : register_file; }

int side_of(const RecordFile *file) { return file == stack_file ? 0 : file == register_file ? 1 : -1; }

size_t line_memory() {
    return journal.line.files[0].index_memory() + journal.line.files[1].index_memory() +
           (journal.seen[0].capacity() + journal.seen[1].capacity()) * sizeof(uint64_t);
}

void drop_redo() {
    for (const Step &s : journal.redo) journal.history_memory -= s.memory();
    journal.redo.clear();
}

// Drops a step to make room for the current line: a redo step first (a line
// that changes something drops them anyway), then the oldest undo step.
bool drop_one_step() {
    std::deque<Step> &from = !journal.redo.empty() ? journal.redo : journal.undo;
    if (from.empty()) return false;
    Step &s = &from == &journal.redo ? from.back() : from.front();
    journal.history_memory -= s.memory();
    if (&from == &journal.redo)
        from.pop_back();
    else
        from.pop_front();
    return true;
}

void forget_line_copies() {
    for (int f = 0; f < 2; f++) {
        journal.line.files[f].records.clear();
        std::vector<int32_t>().swap(journal.line.files[f].templated);
        std::vector<uint64_t>().swap(journal.seen[f]);
    }
}

bool seen_before(int f, int32_t k) {
    std::vector<uint64_t> &bits = journal.seen[f];
    size_t word = (size_t)k / 64;
    if (word >= bits.size()) bits.resize(word + 1, 0);
    uint64_t bit = (uint64_t)1 << (k % 64);
    bool seen = bits[word] & bit;
    bits[word] |= bit;
    return seen;
}

void before_change(void *, const RecordFile *file, int32_t k, const uint8_t *bytes) {
    int f = side_of(file);
    if (journal.suspended || journal.too_large || f < 0 || seen_before(f, k)) return;
    FileSide &side = journal.line.files[f];
    RecordCopies &copies = side.records;
    bool templated = std::memcmp(bytes, file->template_record, file->record_size) == 0;
    size_t needed = templated ? (side.templated.size() == side.templated.capacity()
                                     ? std::max<size_t>(side.templated.capacity(), 16) * sizeof(int32_t)
                                     : 0)
                              : copies.growth_for_one();
    while (journal.history_memory + line_memory() + needed > undo_memory_bound)
        if (!drop_one_step()) {
            // This line alone passes the bound: it cannot be undone, and the
            // steps before it are gone already.
            journal.too_large = true;
            forget_line_copies();
            return;
        }
    if (templated)
        side.templated.push_back(k);
    else
        copies.push(k, bytes);
    journal.high_water = std::max(journal.high_water, journal.history_memory + line_memory());
}

// Clears the bits of the records copied in the current line.
void reset_seen() {
    for (int f = 0; f < 2; f++) {
        for (int32_t k : journal.line.files[f].records.index) journal.seen[f][(size_t)k / 64] = 0;
        for (int32_t k : journal.line.files[f].templated) journal.seen[f][(size_t)k / 64] = 0;
    }
}

void begin_segment() {
    Step &line = journal.line;
    reset_seen();
    line.settings = settings;
    for (int f = 0; f < 2; f++) {
        line.files[f].records.clear();
        line.files[f].templated.clear();
        line.files[f].records.record_size = file_of(f)->record_size;
        line.files[f].record_count = file_of(f)->record_count;
    }
    journal.too_large = false;
}

// Whether the settings differ from those at the start of the line in more
// than the entry flag.
bool settings_changed(const Settings &before) {
    Settings other = before;
    other.number_entered = number_entered;
    return !(other == settings);
}

// Ends the current line (or the part of it since an UNDO or REDO): a line
// that changed something becomes the latest undo step and ends every redo.
// A line that did not has written at most stack records out of sight,
// which get their old bytes back, so that every step still finds the files
// as it left them.
void end_segment() {
    Step &line = journal.line;
    if (journal.too_large) {
        say(msg_too_large_to_undo);
        begin_segment();
        return;
    }
    bool changed = settings_changed(line.settings);
    int32_t in_sight = std::max(line.settings.stack_top, stack_top);
    std::vector<bool> differs[2], templated_differs[2];
    for (int f = 0; f < 2; f++) {
        RecordFile *file = file_of(f);
        RecordCopies &copies = line.files[f].records;
        differs[f].resize(copies.size());
        for (size_t i = 0; i < copies.size(); i++) {
            int32_t k = copies.index[i];
            differs[f][i] = std::memcmp(record_fetch(file, k), copies.at(i), copies.record_size) != 0;
            if (differs[f][i] && (f == 1 || k <= in_sight)) changed = true;
        }
        const std::vector<int32_t> &templated = line.files[f].templated;
        templated_differs[f].resize(templated.size());
        for (size_t i = 0; i < templated.size(); i++) {
            int32_t k = templated[i];
            templated_differs[f][i] = std::memcmp(record_fetch(file, k), file->template_record, file->record_size) != 0;
            if (templated_differs[f][i] && (f == 1 || k <= in_sight)) changed = true;
        }
    }
    reset_seen();
    if (!changed) {
        journal.suspended = true;
        for (int f = 0; f < 2; f++) {
            RecordFile *file = file_of(f);
            RecordCopies &copies = line.files[f].records;
            for (size_t i = 0; i < copies.size(); i++)
                if (differs[f][i])
                    std::memcpy(record_fetch_for_change(file, copies.index[i]), copies.at(i), copies.record_size);
            const std::vector<int32_t> &templated = line.files[f].templated;
            for (size_t i = 0; i < templated.size(); i++)
                if (templated_differs[f][i])
                    std::memcpy(record_fetch_for_change(file, templated[i]), file->template_record, file->record_size);
        }
        journal.suspended = false;
        begin_segment();
        return;
    }
    for (int f = 0; f < 2; f++) {
        line.files[f].records.keep_if([&](size_t i) { return differs[f][i]; });
        std::vector<int32_t> &templated = line.files[f].templated;
        size_t to = 0;
        for (size_t i = 0; i < templated.size(); i++)
            if (templated_differs[f][i]) templated[to++] = templated[i];
        templated.resize(to);
        templated.shrink_to_fit();
    }
    drop_redo();
    size_t memory = line.memory();
    while (journal.history_memory + memory > undo_memory_bound && drop_one_step()) {
    }
    if (memory > undo_memory_bound) {
        // Kept as a step, this line alone would pass the bound.
        say(msg_too_large_to_undo);
        forget_line_copies();
    } else {
        journal.history_memory += memory;
        journal.undo.push_back(std::move(line));
    }
    line = Step{};
    begin_segment();
}

// Swaps the step's side with the present: the files grow first (the only
// part that can fail, before anything has changed), then the records trade
// bytes, the files shrink, and the settings trade places.
[[nodiscard]] int swap_in(Step &step) {
    int32_t counts_now[2];
    for (int f = 0; f < 2; f++) {
        RecordFile *file = file_of(f);
        counts_now[f] = file->record_count;
        if (step.files[f].record_count > file->record_count && !record_reserve(file, step.files[f].record_count - 1))
            return 0;
    }
    journal.suspended = true;
    for (int f = 0; f < 2; f++) {
        RecordFile *file = file_of(f);
        RecordCopies &copies = step.files[f].records;
        for (size_t i = 0; i < copies.size(); i++) {
            uint8_t *r = record_fetch_for_change(file, copies.index[i]);
            std::swap_ranges(r, r + copies.record_size, copies.at(i));
        }
        // A record that is the template at the step's end gets the template;
        // its present bytes become a copy, held for the other direction.
        for (int32_t k : step.files[f].templated) {
            uint8_t *r = record_fetch_for_change(file, k);
            copies.push(k, r);
            std::memcpy(r, file->template_record, file->record_size);
        }
        std::vector<int32_t>().swap(step.files[f].templated);
        if (step.files[f].record_count < counts_now[f]) (void)record_file_shrink(file, step.files[f].record_count);
        step.files[f].record_count = counts_now[f];
    }
    journal.suspended = false;
    std::swap(settings, step.settings);
    set_precision(precision);  // the work registers may need clearing this far
    return 1;
}

// Moves the latest step of `from` to `to`, swapping it in; 0 after the
// message when `from` is empty or the files cannot grow.
void undo_or_redo(std::deque<Step> &from, std::deque<Step> &to, Message nothing) {
    end_segment();
    if (from.empty()) {
        (void)fail(nothing);
    } else {
        size_t before = from.back().memory();
        if (swap_in(from.back())) {
            journal.history_memory = journal.history_memory - before + from.back().memory();
            to.push_back(std::move(from.back()));
            from.pop_back();
        }
    }
    begin_segment();
}

}  // namespace

void undo_start() {
    undo_stop();
    journal.observer = RecordObserver{&journal, nullptr, nullptr, before_change, nullptr};
    if (!record_observer_add(stack_file, &journal.observer)) return;
    if (!record_observer_add(register_file, &journal.observer)) {
        record_observer_remove(stack_file, &journal.observer);
        return;
    }
    journal.watching = true;
    begin_segment();
}

void undo_stop() {
    if (journal.watching) {
        if (stack_file) record_observer_remove(stack_file, &journal.observer);
        if (register_file) record_observer_remove(register_file, &journal.observer);
    }
    journal.watching = false;
    journal.undo.clear();
    journal.redo.clear();
    journal.history_memory = 0;
    journal.line = Step{};
    forget_line_copies();
    journal.too_large = false;
    journal.high_water = 0;
}

void undo_line_begin() {
    if (journal.watching) begin_segment();
}

void undo_line_end() {
    if (journal.watching) end_segment();
}

void command_undo() {
    if (journal.watching) undo_or_redo(journal.undo, journal.redo, msg_nothing_to_undo);
}

void command_redo() {
    if (journal.watching) undo_or_redo(journal.redo, journal.undo, msg_nothing_to_redo);
}

size_t undo_memory_in_use() { return journal.history_memory + line_memory(); }
size_t undo_memory_high_water() { return journal.high_water; }
int undo_step_count() { return (int)journal.undo.size(); }
int redo_step_count() { return (int)journal.redo.size(); }
