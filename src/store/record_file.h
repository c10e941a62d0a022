// A RecordFile is an array of fixed-size records kept in a disk file behind
// a small direct-mapped cache. The stack and the registers live in two of
// them, so neither is limited by memory.
//
// File format (little-endian): int32 record_count, uint16 record_size,
// uint8 fill_byte, then record k at offset 7 + k * record_size.
#pragma once
#include <cstdint>
#include <sys/types.h>

struct RecordFile;

// The place for a journal of changes (undo, saved sessions): an observer is
// told before anything in a file can change, so it can keep a record's old
// bytes the first time a line changes it. Callers that change a record
// fetch it with record_fetch_for_change, which reports before_change; every
// fetch that hands out a cached record, for reading or for change, reports
// before_fetch. Fetches that hand out the scratch record are not reported:
// changes to it are dropped anyway. The calls run before the fetch or growth
// goes on and must not use the file. A file has up to max_record_observers
// observers (none at open), added and removed with record_observer_add and
// record_observer_remove and told in the order they were added; any of the
// three calls may be nullptr.
struct RecordObserver {
    void *context;  // handed back on every call
    // Record k (below record_count) is about to be handed out; `bytes` are
    // its record_size bytes as they are now.
    void (*before_fetch)(void *context, const RecordFile *file, int32_t k, const uint8_t *bytes);
    // The file is about to grow from record_count records to new_count.
    void (*before_growth)(void *context, const RecordFile *file, int32_t new_count);
    // Record k (below record_count) is about to be handed out for change;
    // `bytes` are its record_size bytes as they are now.
    void (*before_change)(void *context, const RecordFile *file, int32_t k, const uint8_t *bytes);
    // Optional (nullptr): the store is about to write record k with `bytes`
    // to the file (a write-back on eviction, flush or close), or, with k ==
    // -1 and no bytes, to grow it. Returning 0 refuses the write, which then
    // fails as a disk error does (errno tells why). A journal that must be on
    // disk before the data file changes writes itself out here; it may read
    // the file's descriptor (the old bytes of record k are still there), but
    // must not call the store.
    int (*before_write)(void *context, const RecordFile *file, int32_t k, const uint8_t *bytes);
};

constexpr int max_record_observers = 4;

struct RecordFile {
    int stream;                // open file descriptor, read and write
    int32_t record_count;      // records in the file, as in the header
    uint16_t record_size;      // bytes per record
    uint8_t *cache;            // (slot_count + 2) slots of slot_size bytes
    uint16_t slot_size;        // record_size + 4: int32 tag, then the record
    uint16_t slot_count;       // N; slot i holds only records k with k mod N == i
    uint8_t *template_record;  // every record added by growth is a copy of it
    uint8_t *scratch_record;   // handed out when a record cannot be read or added
    const char *path;          // the name given at open, for messages
    int io_error;              // errno of the first failed file access not yet reported
    // Told before a record is handed out or can change, or the file grows; none at open.
    RecordObserver *observers[max_record_observers];
};

// Adds an observer to the file (0 when it has max_record_observers already)
// or removes one (nothing when it is not there).
[[nodiscard]] int record_observer_add(RecordFile *file, RecordObserver *observer);
void record_observer_remove(RecordFile *file, const RecordObserver *observer);

// All size bytes written to (read from) fd at offset, resumed after a signal
// or a short transfer; 0 with errno set when it fails (EIO when nothing
// moves: the file ends or the disk takes none).
[[nodiscard]] int file_write_all(int fd, const void *data, size_t size, off_t offset);
[[nodiscard]] int file_read_all(int fd, void *data, size_t size, off_t offset);

// Highest record index a file of this record size can hold while every offset
// stays below 2^31 bytes.
int32_t record_index_limit(uint16_t record_size);

// Creates the file anew (mode 0600, O_EXCL) with an empty header and locks it
// for this process. A file of the same name left by an earlier run of ours is
// deleted first. Returns 0, with a line on standard error and touching
// nothing, when the existing file is in use by another process, is a
// symbolic link or not a regular file, has other hard links or belongs to
// another user; and 0, leaving no file behind, when the new file cannot be
// written. Record files are never descriptors 0 to 2.
[[nodiscard]] int record_file_create(const char *path, uint16_t record_size, uint8_t fill_byte);

// Checks that an open file may hold this process's numbers: a regular file
// with one name only, owned by the effective user. 0 with a line on standard
// error otherwise.
[[nodiscard]] int record_file_is_ours(int fd, const char *path);

// Checks a header read from a file of file_size bytes: a record size above
// 0, a record count from 0 up to what the size allows, and every record
// present. 0 with a line on standard error otherwise.
[[nodiscard]] int record_header_check(const uint8_t header[7], off_t file_size, const char *path);

// Opens an existing record file with slot_count cache slots; nullptr (with a
// line on standard error) on failure, with nothing left open.
[[nodiscard]] RecordFile *record_file_open(const char *path, uint16_t slot_count);

// Address of record k's bytes in the cache, valid until the next fetch that
// misses in the same slot. Grows the file with template copies when k is past
// the end.
//
// Errors: a fetch that cannot give record k its slot (the file cannot grow,
// the evicted record cannot be written back, record k cannot be read, or k is
// negative or beyond record_index_limit) leaves the slot as it was, so no
// change made through the cache is lost, and hands out a scratch record
// instead: record k as read from the file, or else a copy of the template.
// Changes made to it are dropped. The first such failure is remembered in
// io_error until record_file_check reports it. A growth that fails is undone:
// the file keeps its old length and header.
uint8_t *record_fetch(RecordFile *file, int32_t k);

// record_fetch for a caller that changes the record: the observers hear of
// it (before_change) first. Every write through a fetched address goes
// through this fetch.
uint8_t *record_fetch_for_change(RecordFile *file, int32_t k);

// Cuts the file back to its first count records (count <= record_count):
// cached records past them are dropped, the header and the length follow.
// 0 after the disk error message when the file cannot be cut.
[[nodiscard]] int record_file_shrink(RecordFile *file, int32_t count);

// Makes sure records 0 ... k exist in the file, so that later fetches of
// them never have to grow it. Returns 0 after "** Argument Invalid **" when k
// is negative or beyond record_index_limit, or after the disk error message
// of record_file_check when the file cannot grow, or after "** Interrupted **"
// when an interrupt request stopped a long growth; nothing is changed then.
// Commands call it before they change anything.
[[nodiscard]] int record_reserve(RecordFile *file, int32_t k);

// The owner found a record whose contents are impossible (the store knows
// nothing of them): the next check reports the file as damaged.
void record_note_damage(RecordFile *file);

// Reports a file access that failed since the last check: prints
// "** Disk error on NAME: reason **" (or "** Disk error on NAME: damaged
// record **") and returns 0; returns 1 when all went well.
[[nodiscard]] int record_file_check(RecordFile *file);

// Disk errors reported by record_file_check since start-up, of any file.
extern int record_disk_errors_reported;

// Writes every cached record back and keeps them cached; 0 after the disk
// error message of record_file_check when a write failed.
[[nodiscard]] int record_file_flush(RecordFile *file);

// Forgets every cached record without writing it back: the next fetches read
// the file again. For putting the file back to an earlier state on disk.
void record_file_drop_cache(RecordFile *file);

// Writes every cached record back, closes the file and frees the handle.
void record_file_close(RecordFile *file);

// Deletes the file from its directory while the handle (and so the lock) is
// still held; 1 when it was deleted, 0 with a line on standard error when not.
[[nodiscard]] int record_file_remove(RecordFile *file);

// For a fatal signal: deletes every record file this process holds, using
// only async-signal-safe calls.
void record_files_remove_all_now();
