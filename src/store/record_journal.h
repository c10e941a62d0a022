// A rollback journal that makes a group of record files change all at once:
// either every change of one unit of work (an input line) reaches the files,
// or none does, whatever happens to the process or the machine meanwhile.
//
// While a unit runs, the journal watches the files through their observer
// lists. Before a record changed by the unit is first written back to its
// file, its old bytes (read from the file, which still holds them) are
// appended to the journal file together with those of every other changed
// record in the caches, and flushed to the disk (fsync); before a file
// first grows, so is its old record count. Memory holds only the indices of
// the records kept. At
// the end of the unit the owner writes the caches back and makes the data
// files durable, then empties the journal: that is the moment the unit
// becomes permanent. A journal found non-empty later (after a crash) is
// played back: the old records are put back, the files cut to their old
// lengths, and the old bytes of an extra owner file (the settings) handed
// back, which gives exactly the state before the unfinished unit.
//
// Journal file: the 8 bytes "NBJRNL1\n", then entries, each
//   uint8 kind ('R' record, 'G' growth, 'S' settings), uint8 file index,
//   uint16 0, int32 value (record index, or old record count), uint32 length,
//   length bytes (old record, or old settings text), uint32 FNV-1a checksum
//   of everything before it in the entry;
// all little-endian. An entry cut short or with a wrong checksum ends the
// journal: it was never flushed, so nothing it covers reached the files.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

#include "store/record_file.h"

constexpr int journal_max_files = 2;

struct JournalEntry {
    char kind;          // 'R', 'G' or 'S'
    uint8_t file;       // index into the journal's files ('R', 'G')
    int32_t value;      // record index ('R') or record count before growth ('G')
    std::string bytes;  // old record ('R'), old settings text ('S')
};

struct RecordJournal {
    int fd = -1;  // the journal file
    std::string path;
    RecordFile *files[journal_max_files] = {};  // watched files
    RecordObserver observers[journal_max_files] = {};
    int32_t start_count[journal_max_files] = {};         // record counts when the unit began
    bool grown[journal_max_files] = {};                  // a growth entry is kept this unit
    bool changed[journal_max_files] = {};                // the unit's entries on disk cover this file
    std::vector<std::unordered_set<int32_t>> journaled;  // per file: records whose old bytes are kept
    std::vector<JournalEntry> pending;                   // entries on their way to the journal file
    off_t length = 8;                                    // bytes of the journal file on disk
};

// Creates the journal file (header only, flushed) if it does not exist, opens
// it and watches the files. 0 with a line on standard error on failure.
[[nodiscard]] int journal_open(RecordJournal *journal, const char *path, RecordFile *const files[], int file_count);

// Stops watching and closes the journal file (which stays on disk).
void journal_close(RecordJournal *journal);

// Starts a unit of work: nothing kept yet.
void journal_begin(RecordJournal *journal);

// Before the unit ends: keeps the old bytes of every changed record still in
// the caches and, unless old_settings is nullptr, the old text of the owner's
// own file (which the owner then replaces), all in one flush to the disk.
// The caches can then be written back without further journal writes.
// 0 (errno set) on failure.
[[nodiscard]] int journal_keep_for_commit(RecordJournal *journal, const std::string *old_settings);

// True when the unit has changed watched file `file` (by its index) on disk
// or is about to: it must be made durable before the unit ends.
bool journal_file_changed(const RecordJournal *journal, int file);

// True when something of this unit has been written to the journal file, so
// the data files may have changed on disk.
bool journal_has_durable_entries(const RecordJournal *journal);

// Ends the unit: empties the journal file and flushes it. The caller has
// written the caches back and made the data files durable first. 0 (errno
// set) on failure; the journal then still undoes the unit.
[[nodiscard]] int journal_commit(RecordJournal *journal);

// Puts the watched files back as they were when the unit began (the old
// records and lengths of the journal file, caches dropped), makes them
// durable and empties the journal.
// 0 (errno set) when the files could not be put back; the journal on disk
// still undoes the unit at the next start.
[[nodiscard]] int journal_undo(RecordJournal *journal);

// Reads a journal file: its complete entries in order. 0 when the file
// exists but is not a journal (wrong header); a missing file is an empty
// journal.
[[nodiscard]] int journal_read(const char *path, std::vector<JournalEntry> *entries);

// Plays back the entries on the record files at paths[] (opened and closed
// here) and makes them durable. 0 with a line on standard error when an
// entry does not fit the files. The caller restores the settings entry and
// then empties the journal with journal_clear_file.
[[nodiscard]] int journal_play_back(const std::vector<JournalEntry> &entries, const char *const paths[],
                                    int file_count);

// Empties the journal file at path (keeps its header) and flushes it.
[[nodiscard]] int journal_clear_file(const char *path);
