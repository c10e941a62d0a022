#include "store/record_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interrupt.h"
#include "platform/messages.h"

// Files this process has created and locked. record_file_create keeps the
// locked descriptor here until record_file_open takes it over, so the lock is
// never released between truncating the file and using it. The table also
// lets a signal handler delete the files without touching the heap.
struct HeldFile {
    char path[4096];
    int fd;                         // locked descriptor waiting for record_file_open, or -1
    volatile sig_atomic_t present;  // the file exists and is ours
};
static HeldFile held_files[4];

static HeldFile *held_find(const char *path) {
    for (HeldFile &h : held_files)
        if (h.present && std::strcmp(h.path, path) == 0) return &h;
    return nullptr;
}

static HeldFile *held_add(const char *path, int fd) {
    for (HeldFile &h : held_files)
        if (!h.present) {
            std::snprintf(h.path, sizeof h.path, "%s", path);
            h.fd = fd;
            h.present = 1;
            return &h;
        }
    return nullptr;
}

void record_files_remove_all_now() {
    for (HeldFile &h : held_files)
        if (h.present) {
            unlink(h.path);
            h.present = 0;
        }
}

int32_t record_index_limit(uint16_t record_size) { return (int32_t)((INT32_MAX - 7) / record_size) - 1; }

static void put_le32(uint8_t *p, int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(u >> (8 * i));
}

static int32_t get_le32(const uint8_t *p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= (uint32_t)p[i] << (8 * i);
    return (int32_t)u;
}

// All size bytes moved by transfer (pread or pwrite) at offset, resumed
// after a signal and after a short transfer; 0 with errno set when it
// fails (EIO when it moves nothing: the file ends or the disk takes none).
template <typename Byte, typename Transfer>
static int transfer_all(Transfer transfer, int fd, Byte *p, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = transfer(fd, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return 0;
        }
        p += n, size -= (size_t)n, offset += n;
    }
    return 1;
}

int file_write_all(int fd, const void *data, size_t size, off_t offset) {
    return transfer_all(pwrite, fd, (const uint8_t *)data, size, offset);
}

int file_read_all(int fd, void *data, size_t size, off_t offset) {
    return transfer_all(pread, fd, (uint8_t *)data, size, offset);
}

static int startup_error(const char *path, const char *reason) {
    std::fprintf(stderr, "numbra: %s: %s\n", path, reason);
    return 0;
}

// Moves a descriptor that landed on standard input, output or error (they
// were closed when we started) above them, keeping the open file and its lock.
static int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

int record_file_is_ours(int fd, const char *path) {
    struct stat st;
    if (fstat(fd, &st) != 0) return startup_error(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return startup_error(path, "is not a regular file; refusing to use it");
    if (st.st_nlink != 1)
        return startup_error(path, "has other hard links; refusing to use it (its other names would change too)");
    if (st.st_uid != geteuid()) return startup_error(path, "belongs to another user; refusing to use it");
    return 1;
}

// Opens path for reading and writing without following a symbolic link,
// checks that it is a regular file of ours with no other name and takes an
// exclusive lock on it. With O_CREAT (and O_EXCL) the file is new, mode 0600.
static int open_locked(const char *path, int extra_flags) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extra_flags, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            startup_error(path, "is a symbolic link; refusing to use it");
        else
            startup_error(path, std::strerror(errno));
        return -1;
    }
    fd = above_standard_streams(fd);
    if (fd < 0) {
        startup_error(path, std::strerror(errno));
        return -1;
    }
    if (!record_file_is_ours(fd, path)) {
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            startup_error(path, "is in use by another numbra running in this directory");
        else
            startup_error(path, std::strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

// A file left by an earlier run (ours, with no other name, not locked by a
// running numbra) is deleted, so that the new one is created afresh. Anything
// else in its place is refused with a message and left as it is.
static int remove_stale_file(const char *path) {
    struct stat st;
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) return 1;
        return startup_error(path, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) return startup_error(path, "is a symbolic link; refusing to use it");
    if (!S_ISREG(st.st_mode)) return startup_error(path, "is not a regular file; refusing to use it");
    if (st.st_uid != geteuid()) return startup_error(path, "belongs to another user; refusing to use it");
    int fd = open_locked(path, 0);
    if (fd < 0) return 0;
    struct stat opened;
    // The name must still lead to the file that was checked and locked.
    if (fstat(fd, &opened) != 0 || lstat(path, &st) != 0 || st.st_ino != opened.st_ino || st.st_dev != opened.st_dev) {
        close(fd);
        return startup_error(path, "changed while it was being replaced; refusing to use it");
    }
    if (unlink(path) != 0) {
        int saved = errno;
        close(fd);
        return startup_error(path, std::strerror(saved));
    }
    close(fd);
    return 1;
}

int record_file_create(const char *path, uint16_t record_size, uint8_t fill_byte) {
    HeldFile *held = held_find(path);
    int fd = -1;
    if (held && held->fd >= 0) {
        fd = held->fd;
    } else {
        if (!remove_stale_file(path)) return 0;
        fd = open_locked(path, O_CREAT | O_EXCL);
        if (fd < 0) return 0;
    }
    uint8_t header[7];
    put_le32(header, 0);
    header[4] = (uint8_t)record_size;
    header[5] = (uint8_t)(record_size >> 8);
    header[6] = fill_byte;
    // A file that is already empty (the usual case: just created) is not
    // truncated: truncating and then writing a file makes some file systems
    // flush it to disk when it is closed, which slows every exit.
    struct stat st;
    bool empty = fstat(fd, &st) == 0 && st.st_size == 0;
    if ((!empty && ftruncate(fd, 0) != 0) || !file_write_all(fd, header, sizeof header, 0)) {
        startup_error(path, std::strerror(errno));
        if (!held) {
            // Nothing of a file that never became usable is left behind.
            unlink(path);
            close(fd);
        }
        return 0;
    }
    if (!held && !held_add(path, fd)) {
        unlink(path);
        close(fd);
        return startup_error(path, "too many record files open");
    }
    return 1;
}

int record_header_check(const uint8_t header[7], off_t file_size, const char *path) {
    int32_t count = get_le32(header);
    uint16_t size = (uint16_t)(header[4] | header[5] << 8);
    if (size == 0 || count < 0 || count > record_index_limit(size) + 1 || file_size < 7 + (off_t)count * size)
        return startup_error(path, "is not a record file of numbra (damaged header); refusing to use it");
    return 1;
}

RecordFile *record_file_open(const char *path, uint16_t slot_count) {
    RecordFile *file = (RecordFile *)std::calloc(1, sizeof(RecordFile));
    if (!file) {
        startup_error(path, "out of memory");
        return nullptr;
    }
    HeldFile *held = held_find(path);
    int fd = held && held->fd >= 0 ? held->fd : open_locked(path, 0);
    if (fd < 0) {
        std::free(file);
        return nullptr;
    }
    uint8_t header[7];
    struct stat st;
    if (!file_read_all(fd, header, sizeof header, 0) || fstat(fd, &st) != 0) {
        startup_error(path, "cannot read the header");
        if (!held) close(fd);
        std::free(file);
        return nullptr;
    }
    if (!record_header_check(header, st.st_size, path)) {
        if (!held) close(fd);
        std::free(file);
        return nullptr;
    }
    file->stream = fd;
    file->record_count = get_le32(header);
    file->record_size = (uint16_t)(header[4] | header[5] << 8);
    file->slot_size = (uint16_t)(file->record_size + 4);
    file->slot_count = slot_count;
    file->cache = (uint8_t *)std::malloc((size_t)(slot_count + 2) * file->slot_size);
    if (!file->cache || slot_count == 0) {
        startup_error(path, "out of memory for the record cache");
        std::free(file->cache);
        if (!held) close(fd);
        std::free(file);
        return nullptr;
    }
    file->template_record = file->cache + (size_t)slot_count * file->slot_size + 4;
    file->scratch_record = file->template_record + file->slot_size;
    std::memset(file->template_record - 4, header[6], file->slot_size);
    for (uint16_t i = 0; i < slot_count; i++) put_le32(file->cache + (size_t)i * file->slot_size, -1);
    // A file opened without being created here is still deleted on a signal.
    if (!held) held = held_add(path, -1);
    file->path = held ? held->path : path;
    if (held) held->fd = -1;  // the handle owns the descriptor from now on
    return file;
}

static off_t record_offset(const RecordFile *file, int32_t k) { return 7 + (off_t)k * file->record_size; }

static void note_error(RecordFile *file, int error) {
    if (!file->io_error) file->io_error = error ? error : EIO;
}

// Asks every observer whether the write may go on; 0 (errno set) when one refuses.
static int write_allowed(RecordFile *file, int32_t k, const uint8_t *bytes) {
    for (RecordObserver *o : file->observers)
        if (o && o->before_write && !o->before_write(o->context, file, k, bytes)) {
            if (!errno) errno = EIO;
            return 0;
        }
    return 1;
}

static int write_record(RecordFile *file, const uint8_t *record, int32_t k) {
    errno = 0;
    if (!write_allowed(file, k, record)) return 0;
    return file_write_all(file->stream, record, file->record_size, record_offset(file, k));
}

static int read_record(RecordFile *file, uint8_t *record, int32_t k) {
    return file_read_all(file->stream, record, file->record_size, record_offset(file, k));
}

// Cuts the file back to its header and old_count records after a failed
// growth, keeping the errno of the failure.
static void undo_growth(RecordFile *file, int32_t old_count) {
    int saved = errno;
    (void)!ftruncate(file->stream, record_offset(file, old_count));
    errno = saved;
}

enum GrowthResult { growth_done, growth_failed, growth_interrupted };

// Appends template copies up to and including record k and updates the header.
// On failure the file is cut back to its old length and record_count is kept.
// An interruptible growth (up to 2 GB for a high register number) also stops
// on an interrupt request between batches, and is cut back the same way.
static GrowthResult grow_to(RecordFile *file, int32_t k, bool interruptible = false) {
    enum { batch = 64, batch_record_room = 1200 };
    static uint8_t buffer[batch * batch_record_room];
    int32_t old_count = file->record_count;
    for (RecordObserver *o : file->observers)
        if (o && o->before_growth) o->before_growth(o->context, file, k + 1);
    errno = 0;
    if (!write_allowed(file, -1, nullptr)) return growth_failed;
    size_t per = file->record_size;
    bool batched = per <= batch_record_room;
    int copies = batched ? batch : 1;
    const uint8_t *block = batched ? buffer : file->template_record;
    for (int i = 0; i < copies && batched; i++) std::memcpy(buffer + i * per, file->template_record, per);
    for (int32_t next = old_count; next <= k;) {
        if (interruptible && interrupted()) {
            undo_growth(file, old_count);
            return growth_interrupted;
        }
        int32_t n = k - next + 1 < copies ? k - next + 1 : copies;
        if (!file_write_all(file->stream, block, (size_t)n * per, record_offset(file, next))) {
            undo_growth(file, old_count);
            return growth_failed;
        }
        next += n;
    }
    uint8_t count[4];
    put_le32(count, k + 1);
    if (!file_write_all(file->stream, count, 4, 0)) {
        undo_growth(file, old_count);
        return growth_failed;
    }
    file->record_count = k + 1;
    return growth_done;
}

// What a fetch hands out when record k cannot be held in its slot: a copy of
// the template in the scratch area, or record k read there when read_k.
// The slot is left as it was, so no cached change is lost.
static uint8_t *fetch_failed(RecordFile *file, int error, int32_t k, bool read_k) {
    note_error(file, error);
    if (!read_k || !read_record(file, file->scratch_record, k))
        std::memcpy(file->scratch_record, file->template_record, file->record_size);
    return file->scratch_record;
}

// Reports record k, held in its slot, to the observers, and hands it out.
static uint8_t *fetched(RecordFile *file, uint8_t *slot, int32_t k, bool for_change) {
    uint8_t *record = slot + 4;
    for (RecordObserver *o : file->observers) {
        if (o && o->before_fetch) o->before_fetch(o->context, file, k, record);
        if (o && for_change && o->before_change) o->before_change(o->context, file, k, record);
    }
    return record;
}

int record_observer_add(RecordFile *file, RecordObserver *observer) {
    for (RecordObserver *&o : file->observers)
        if (!o) {
            o = observer;
            return 1;
        }
    return 0;
}

void record_observer_remove(RecordFile *file, const RecordObserver *observer) {
    int to = 0;
    for (RecordObserver *o : file->observers)
        if (o != observer) file->observers[to++] = o;
    while (to < max_record_observers) file->observers[to++] = nullptr;
}

static uint8_t *fetch(RecordFile *file, int32_t k, bool for_change) {
    if (k < 0) return fetch_failed(file, EINVAL, k, false);
    if (k > record_index_limit(file->record_size)) return fetch_failed(file, EFBIG, k, false);
    uint8_t *slot = file->cache + (size_t)(k % file->slot_count) * file->slot_size;
    int32_t tag = get_le32(slot);
    if (tag == k) return fetched(file, slot, k, for_change);
    if (k >= file->record_count && grow_to(file, k) != growth_done) return fetch_failed(file, errno, k, false);
    if (tag >= 0 && !write_record(file, slot + 4, tag)) return fetch_failed(file, errno, k, true);
    if (!read_record(file, slot + 4, k)) {
        // The slot's record went back to the file; the slot is empty now.
        put_le32(slot, -1);
        return fetch_failed(file, errno, k, false);
    }
    put_le32(slot, k);
    return fetched(file, slot, k, for_change);
}

uint8_t *record_fetch(RecordFile *file, int32_t k) { return fetch(file, k, false); }
uint8_t *record_fetch_for_change(RecordFile *file, int32_t k) { return fetch(file, k, true); }

int record_file_shrink(RecordFile *file, int32_t count) {
    if (count < 0 || count >= file->record_count) return 1;
    for (uint16_t i = 0; i < file->slot_count; i++) {
        uint8_t *slot = file->cache + (size_t)i * file->slot_size;
        if (get_le32(slot) >= count) put_le32(slot, -1);
    }
    if (ftruncate(file->stream, record_offset(file, count)) != 0) {
        note_error(file, errno);
        return record_file_check(file);
    }
    file->record_count = count;
    uint8_t header[4];
    put_le32(header, count);
    if (!file_write_all(file->stream, header, 4, 0)) {
        note_error(file, errno);
        return record_file_check(file);
    }
    return 1;
}

int record_reserve(RecordFile *file, int32_t k) {
    if (k < 0 || k > record_index_limit(file->record_size)) return fail(msg_argument_invalid);
    if (k < file->record_count) return 1;
    switch (grow_to(file, k, true)) {
    case growth_done: return 1;
    case growth_interrupted: return 0;  // "** Interrupted **" is printed already
    case growth_failed: break;
    }
    note_error(file, errno);
    return record_file_check(file);
}

// io_error of a damaged record: no errno is negative.
constexpr int damaged_record = -1;

void record_note_damage(RecordFile *file) {
    if (!file->io_error) file->io_error = damaged_record;
}

int record_disk_errors_reported = 0;

int record_file_check(RecordFile *file) {
    if (!file->io_error) return 1;
    record_disk_errors_reported++;
    const char *name = std::strrchr(file->path, '/');
    name = name ? name + 1 : file->path;
    if (file->io_error == damaged_record)
        say(msg_damaged_record, name);
    else
        say(msg_disk_error, name, std::strerror(file->io_error));
    file->io_error = 0;
    return 0;
}

int record_file_flush(RecordFile *file) {
    for (uint16_t i = 0; i < file->slot_count; i++) {
        uint8_t *slot = file->cache + (size_t)i * file->slot_size;
        int32_t tag = get_le32(slot);
        if (tag >= 0 && !write_record(file, slot + 4, tag)) note_error(file, errno);
    }
    return record_file_check(file);
}

void record_file_drop_cache(RecordFile *file) {
    for (uint16_t i = 0; i < file->slot_count; i++) put_le32(file->cache + (size_t)i * file->slot_size, -1);
}

void record_file_close(RecordFile *file) {
    for (uint16_t i = 0; i < file->slot_count; i++) {
        uint8_t *slot = file->cache + (size_t)i * file->slot_size;
        int32_t tag = get_le32(slot);
        if (tag >= 0 && !write_record(file, slot + 4, tag)) note_error(file, errno);
    }
    std::free(file->cache);
    close(file->stream);
    std::free(file);
}

int record_file_remove(RecordFile *file) {
    HeldFile *held = held_find(file->path);
    int ok = unlink(file->path) == 0;
    if (!ok) std::fprintf(stderr, "numbra: cannot delete %s: %s\n", file->path, std::strerror(errno));
    if (held) held->present = 0;
    return ok;
}
