/*
 * Keeps old record bytes, old record counts and old settings text in a checksummed append-only
 * file, so that an unfinished group of record changes can be reversed. The observer callbacks
 * queue entries in pending, and flush_entries makes them durable before the store's own write goes
 * ahead. A unit runs from journal_begin through journal_keep_for_commit, the owner's write-back
 * and sync, to journal_commit; journal_undo abandons it instead. After a restart, journal_read,
 * journal_play_back and journal_clear_file do the same work by path, without open RecordFile
 * handles. The sets in journaled and the flags in grown must agree with what is queued or on disk,
 * or old bytes would be missed.
 */
#include "store/record_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const char journal_magic[8] = {'N', 'B', 'J', 'R', 'N', 'L', '1', '\n'};
enum { entry_head = 12, entry_tail = 4 };

static void put_le(uint8_t *p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static uint32_t get_le(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    // The cast comes before the shift because a plain byte promotes to signed int, where a high
    // byte shifted by 24 would reach the sign bit.
    for (int i = 0; i < bytes; i++) v |= (uint32_t)p[i] << (8 * i);
    return v;
}

static uint32_t fnv1a(const uint8_t *p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

// An entry with 10 old bytes takes 12 + 10 + 4 = 26 bytes. The checksum starts at this entry's own
// first byte, not at the start of out, because a block may hold several entries and journal_read
// verifies them one by one.
static void serialize(const JournalEntry &e, std::string *out) {
    uint8_t head[entry_head];
    head[0] = (uint8_t)e.kind;
    head[1] = e.file;
    put_le(head + 2, 0, 2);
    put_le(head + 4, (uint32_t)e.value, 4);
    put_le(head + 8, (uint32_t)e.bytes.size(), 4);
    size_t start = out->size();
    out->append((const char *)head, entry_head);
    out->append(e.bytes);
    uint8_t sum[entry_tail];
    put_le(sum, fnv1a((const uint8_t *)out->data() + start, out->size() - start), 4);
    out->append((const char *)sum, entry_tail);
}

// Forgets the queued entries: the records they cover count as not kept.
static void drop_pending(RecordJournal *j) {
    // The marks have to go with the entries: a record left in journaled would be skipped by
    // keep_if_changed on the next attempt and then overwritten with no old bytes kept. Entries
    // flushed earlier are no longer in pending, so their marks stay.
    for (const JournalEntry &e : j->pending) {
        if (e.kind == 'R') j->journaled[e.file].erase(e.value);
        if (e.kind == 'G') j->grown[e.file] = false;
    }
    j->pending.clear();
}

// Appends the queued entries and flushes the journal file. On failure the
// entries are dropped, and the records they cover are known as not kept.
static int flush_entries(RecordJournal *j) {
    if (j->pending.empty()) return 1;
    std::string block;
    for (const JournalEntry &e : j->pending) serialize(e, &block);
    // length advances only after both the write and the fsync succeed. With length 8 and a 26-byte
    // block, success moves it to 34; on failure the file is cut back to 8 and the next block
    // starts there again.
    if (!file_write_all(j->fd, block.data(), block.size(), j->length) || fsync(j->fd) != 0) {
        int saved = errno;
        (void)!ftruncate(j->fd, j->length);
        drop_pending(j);
        errno = saved;
        return 0;
    }
    j->length += (off_t)block.size();
    // A settings entry carries file index 0 merely as filler, so it must not mark watched file 0
    // as changed.
    for (const JournalEntry &e : j->pending)
        if (e.kind != 'S') j->changed[e.file] = true;
    j->pending.clear();
    return 1;
}

static int file_index(const RecordJournal *j, const RecordFile *file) {
    for (int i = 0; i < journal_max_files; i++)
        if (j->files[i] == file) return i;
    return -1;
}

// Queues the old bytes of record k of file f (as the file still holds them:
// the unit has not written k yet) when `bytes` differ from them. 0 when the
// old bytes cannot be read.
static int keep_if_changed(RecordJournal *j, int f, int32_t k, const uint8_t *bytes) {
    RecordFile *file = j->files[f];
    // Records at or past start_count were added during this unit and vanish when the file is cut
    // back, so they need no old bytes. A record already kept must not be read again: the file may
    // by now hold the unit's new bytes, and the first copy is the one to restore.
    if (k >= j->start_count[f] || j->journaled[(size_t)f].count(k)) return 1;
    std::string old(file->record_size, '\0');
    off_t offset = 7 + (off_t)k * file->record_size;
    if (!file_read_all(file->stream, old.data(), old.size(), offset)) {
        if (!errno) errno = EIO;
        return 0;
    }
    // A cached record that equals the file needs no entry. It is not marked either, so a later
    // change to it is still noticed.
    if (std::memcmp(old.data(), bytes, old.size()) == 0) return 1;
    j->journaled[(size_t)f].insert(k);
    j->pending.push_back({'R', (uint8_t)f, k, std::move(old)});
    return 1;
}

// Queues every cached record of the watched files that differs from the
// file, so that one flush of the journal covers the write-backs to come.
static int keep_cached_changes(RecordJournal *j) {
    for (int f = 0; f < journal_max_files; f++) {
        RecordFile *file = j->files[f];
        if (!file) continue;
        for (uint16_t i = 0; i < file->slot_count; i++) {
            const uint8_t *slot = file->cache + (size_t)i * file->slot_size;
            int32_t tag = (int32_t)get_le(slot, 4);
            // A slot begins with its 4-byte tag and the record follows, hence slot + 4. Slots with
            // a negative tag are passed over.
            if (tag >= 0 && !keep_if_changed(j, f, tag, slot + 4)) return 0;
        }
    }
    return 1;
}

static void on_growth(void *context, const RecordFile *file, int32_t) {
    RecordJournal *j = (RecordJournal *)context;
    int f = file_index(j, file);
    // One growth entry per unit is enough, because it stores the count from the start of the unit,
    // not the count before this particular growth. Growing from 100 to 120 and then to 150 leaves
    // a single entry with 100. It is only queued here; on_write flushes it.
    if (f < 0 || j->grown[f]) return;
    j->grown[f] = true;
    j->pending.push_back({'G', (uint8_t)f, j->start_count[f], {}});
}

// Before a write reaches a watched file: the old bytes of what it changes
// (and of every other changed record in the caches) go to the journal and
// to the disk first.
static int on_write(void *context, const RecordFile *file, int32_t k, const uint8_t *bytes) {
    RecordJournal *j = (RecordJournal *)context;
    int f = file_index(j, file);
    if (f < 0) return 1;
    if (k >= 0) {
        size_t queued = j->pending.size();
        // Only a newly queued record triggers the scan of the caches, so that one fsync also
        // covers evictions that follow. If record k was kept before, nothing is added, and with
        // pending empty flush_entries returns without touching the disk.
        if (!keep_if_changed(j, f, k, bytes) || (j->pending.size() > queued && !keep_cached_changes(j))) {
            int saved = errno;
            drop_pending(j);
            errno = saved;
            return 0;
        }
    }
    // For a growth (k == -1) this is the only step: it puts the entry queued by on_growth on disk
    // before the file gets longer. Returning 0 makes the store refuse its write.
    return flush_entries(j);
}

int journal_open(RecordJournal *j, const char *path, RecordFile *const files[], int file_count) {
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::fprintf(stderr, "numbra: %s: %s\n", path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return 0;
    }
    // A file shorter than the header can hold no entry, so it is started afresh. Anything longer
    // is left as it is.
    if (st.st_size < (off_t)sizeof journal_magic) {
        if (!file_write_all(fd, journal_magic, sizeof journal_magic, 0) || ftruncate(fd, sizeof journal_magic) != 0 ||
            fsync(fd) != 0) {
            std::fprintf(stderr, "numbra: %s: %s\n", path, std::strerror(errno));
            close(fd);
            return 0;
        }
    }
    j->fd = fd;
    j->path = path;
    // New entries go directly after the header, over whatever the file held there, so entries left
    // by an earlier run must be played back and cleared before this call.
    j->length = sizeof journal_magic;
    // One set per possible file, even if fewer are watched, because journal_begin clears all of
    // them by index.
    j->journaled.assign(journal_max_files, {});
    for (int i = 0; i < file_count && i < journal_max_files; i++) {
        j->files[i] = files[i];
        // The record file keeps a pointer to this observer, whose context points to j, so the
        // RecordJournal must stay at the same address until journal_close.
        j->observers[i] = RecordObserver{j, nullptr, on_growth, nullptr, on_write};
        if (!record_observer_add(files[i], &j->observers[i])) {
            std::fprintf(stderr, "numbra: %s: too many observers of a record file\n", path);
            // Observer i was not added, so only those before it are removed, while files[i] is
            // cleared as well.
            for (int m = 0; m <= i; m++) {
                if (m < i) record_observer_remove(files[m], &j->observers[m]);
                j->files[m] = nullptr;
            }
            close(fd);
            j->fd = -1;
            return 0;
        }
    }
    journal_begin(j);
    return 1;
}

// The record files must still be open here, since the observers are taken out of their lists.
void journal_close(RecordJournal *j) {
    for (int i = 0; i < journal_max_files; i++)
        if (j->files[i]) record_observer_remove(j->files[i], &j->observers[i]);
    if (j->fd >= 0) close(j->fd);
    j->fd = -1;
}

void journal_begin(RecordJournal *j) {
    j->pending.clear();
    for (int i = 0; i < journal_max_files; i++) {
        // The count taken here is the length that an undo returns to, so a unit has to begin
        // before its first growth.
        j->start_count[i] = j->files[i] ? j->files[i]->record_count : 0;
        j->grown[i] = false;
        j->changed[i] = false;
        j->journaled[(size_t)i].clear();
    }
}

int journal_keep_for_commit(RecordJournal *j, const std::string *old_settings) {
    if (!keep_cached_changes(j)) {
        int saved = errno;
        drop_pending(j);
        errno = saved;
        return 0;
    }
    // Queued after the records so that a single flush covers both; if that flush fails, the
    // settings entry is dropped with the rest.
    if (old_settings) j->pending.push_back({'S', 0, 0, *old_settings});
    return flush_entries(j);
}

bool journal_file_changed(const RecordJournal *j, int file) { return j->changed[file]; }

bool journal_has_durable_entries(const RecordJournal *j) { return j->length > (off_t)sizeof journal_magic; }

int journal_commit(RecordJournal *j) {
    if (j->length > (off_t)sizeof journal_magic) {
        // Cutting the file to its header is the commit point: from then on there is nothing to
        // play back. When either call fails, the unit's bookkeeping is kept and journal_undo can
        // still be called.
        if (ftruncate(j->fd, sizeof journal_magic) != 0 || fsync(j->fd) != 0) return 0;
        j->length = sizeof journal_magic;
    }
    journal_begin(j);
    return 1;
}

// The record count is the first field of the header, so it is written at offset 0 and the record
// size and fill byte stay untouched.
static int put_back_count(int fd, int32_t count) {
    uint8_t bytes[4];
    put_le(bytes, (uint32_t)count, 4);
    return file_write_all(fd, bytes, 4, 0);
}

int journal_undo(RecordJournal *j) {
    // What reached the data files is all in the journal file.
    std::vector<JournalEntry> entries;
    int ok = journal_read(j->path.c_str(), &entries);
    for (const JournalEntry &e : entries) {
        if (e.kind != 'R' || e.file >= journal_max_files || !j->files[e.file]) continue;
        RecordFile *file = j->files[e.file];
        // Writes straight to the descriptor, past the cache and the observers, so undoing adds no
        // journal entries. With 10-byte records, record 3 goes to offset 7 + 30 = 37.
        if (!file_write_all(file->stream, e.bytes.data(), e.bytes.size(), 7 + (off_t)e.value * file->record_size))
            ok = 0;
    }
    for (const JournalEntry &e : entries) {
        if (e.kind != 'G' || e.file >= journal_max_files || !j->files[e.file]) continue;
        RecordFile *file = j->files[e.file];
        if (ftruncate(file->stream, 7 + (off_t)e.value * file->record_size) != 0 ||
            !put_back_count(file->stream, e.value))
            ok = 0;
        // The handle's count must follow the shortened file, or later fetches would take the
        // removed records for existing ones.
        file->record_count = e.value;
    }
    for (int i = 0; i < journal_max_files; i++)
        if (j->files[i]) {
            // Cached records may still hold the undone changes, so they are forgotten rather than
            // written back. An error remembered from the abandoned unit is cleared with them.
            record_file_drop_cache(j->files[i]);
            j->files[i]->io_error = 0;
            if (fsync(j->files[i]->stream) != 0) ok = 0;
        }
    return ok && journal_commit(j);
}

int journal_read(const char *path, std::vector<JournalEntry> *entries) {
    entries->clear();
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return 0;
        }
        if (n == 0) break;
        data.append(buffer, (size_t)n);
    }
    close(fd);
    // An empty file counts as an empty journal, but one to seven bytes are not a valid header and
    // give 0.
    if (data.size() < sizeof journal_magic) return data.empty();
    if (std::memcmp(data.data(), journal_magic, sizeof journal_magic) != 0) return 0;
    const uint8_t *p = (const uint8_t *)data.data();
    size_t at = sizeof journal_magic;
    while (data.size() - at >= entry_head + entry_tail) {
        uint32_t length = get_le(p + at + 8, 4);
        // The loop condition guarantees at least 16 remaining bytes, so the subtraction cannot
        // wrap. Checking the length first keeps the checksum from reading past the data.
        if (length > data.size() - at - entry_head - entry_tail) break;
        size_t body = entry_head + length;
        if (get_le(p + at + body, 4) != fnv1a(p + at, body)) break;
        entries->push_back({(char)p[at], p[at + 1], (int32_t)get_le(p + at + 4, 4),
                            std::string((const char *)p + at + entry_head, length)});
        at += body + entry_tail;
    }
    return 1;
}

int journal_play_back(const std::vector<JournalEntry> &entries, const char *const paths[], int file_count) {
    // file_count must not exceed journal_max_files, as it bounds the loops over these arrays. The
    // -1 entries let the closing loop skip files that were never opened.
    int fds[journal_max_files] = {-1, -1};
    off_t sizes[journal_max_files] = {};
    uint16_t record_sizes[journal_max_files] = {};
    int ok = 1;
    for (int i = 0; i < file_count && ok; i++) {
        fds[i] = open(paths[i], O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        uint8_t header[7];
        if (fds[i] < 0 || fstat(fds[i], &st) != 0 || pread(fds[i], header, 7, 0) != 7) {
            std::fprintf(stderr, "numbra: %s: %s\n", paths[i], std::strerror(errno ? errno : EIO));
            ok = 0;
            break;
        }
        sizes[i] = st.st_size;
        record_sizes[i] = (uint16_t)get_le(header + 4, 2);
    }
    // Every entry must fit the files before anything is changed.
    for (const JournalEntry &e : entries) {
        if (!ok) break;
        if (e.kind == 'S') continue;
        bool fits = (e.kind == 'R' || e.kind == 'G') && e.file < file_count && e.value >= 0 && record_sizes[e.file] > 0;
        // A record must lie wholly inside the file. With 10-byte records and 57 bytes, record 4
        // ends at 7 + 50 = 57 and fits, while record 5 would end at 67 and is refused.
        if (fits && e.kind == 'R')
            fits = e.bytes.size() == record_sizes[e.file] &&
                   7 + ((off_t)e.value + 1) * record_sizes[e.file] <= sizes[e.file];
        if (fits && e.kind == 'G') fits = 7 + (off_t)e.value * record_sizes[e.file] <= sizes[e.file];
        if (!fits) {
            std::fprintf(stderr, "numbra: the journal does not fit the record files; refusing to use them\n");
            ok = 0;
        }
    }
    // Records go back before the files are cut. Both steps write fixed values to fixed places, so
    // a playback that was interrupted can be repeated from the same journal.
    for (const JournalEntry &e : entries)
        if (ok && e.kind == 'R' &&
            !file_write_all(fds[e.file], e.bytes.data(), e.bytes.size(), 7 + (off_t)e.value * record_sizes[e.file]))
            ok = 0;
    for (const JournalEntry &e : entries)
        if (ok && e.kind == 'G' &&
            (ftruncate(fds[e.file], 7 + (off_t)e.value * record_sizes[e.file]) != 0 ||
             !put_back_count(fds[e.file], e.value)))
            ok = 0;
    for (int i = 0; i < file_count; i++)
        if (fds[i] >= 0) {
            if (ok && fsync(fds[i]) != 0) ok = 0;
            close(fds[i]);
        }
    return ok;
}

int journal_clear_file(const char *path) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // No journal file means nothing to clear, which counts as success.
    if (fd < 0) return errno == ENOENT;
    int ok = ftruncate(fd, sizeof journal_magic) == 0 && fsync(fd) == 0;
    close(fd);
    return ok;
}
