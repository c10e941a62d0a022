/*
 * Keeps the calculator's state on disk as named sessions, each a folder with two record files, a
 * settings text and a journal. Opening one locks its folder, rolls back a line that was cut short,
 * checks the files and loads them into the global settings, stack_file and register_file. A line
 * then runs between session_line_begin and session_line_end, which commits files and settings
 * together or puts both back. One static object holds the lock, the journal and the last saved
 * settings between these calls, so a process has one session open at a time. Listing and deleting
 * work on the folders and leave that object alone.
 */
#include "shell/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "arith/number.h"
#include "arith/precision.h"
#include "platform/home_folder.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/signals.h"
#include "store/record_journal.h"

static const char settings_magic[] = "numbra session 1";
// What delete_session removes. A folder holding anything else cannot be removed by rmdir, so a new
// kind of session file has to be added here too.
static const char *const session_file_names[] = {"STACK.VAR", "REG.VAR", "settings", "settings.tmp", "journal"};

// The open session: its folder, lock and journal, and the settings as saved.
namespace {
// The lock lasts as long as dir_fd stays open. saved_text and line_start are both needed for
// undoing a line: the first is the old content of the settings file, the second the old values in
// memory.
struct OpenSession {
    bool open = false;
    std::string name;
    std::string dir;
    int dir_fd = -1;  // the folder, locked
    RecordJournal journal;
    std::string paths[2];    // STACK.VAR and REG.VAR, named by the open files
    std::string saved_text;  // the settings file as it is on disk
    Settings line_start;     // the settings when the line began
};

// Sets the process umask for as long as it lives.
struct UmaskGuard {
    // The umask belongs to the whole process, so callers keep the guard in a small scope around
    // the calls that create files. With 077, nothing made there is open to group or others.
    mode_t old;
    explicit UmaskGuard(mode_t mask) : old(umask(mask)) {}
    ~UmaskGuard() { umask(old); }
};

// The settings a session keeps, by name, with the values each may take.
struct SavedSetting {
    const char *name;
    int16_t Settings::*field;
    int lowest, highest;
};
// These names are the words in the settings file, and parse_settings wants every one of them.
// Adding, renaming or removing an entry, or narrowing a range, therefore makes it refuse files
// written before the change.
const SavedSetting saved_settings[] = {
    {"precision", &Settings::precision, 3, max_precision},
    {"sci_mode", &Settings::sci_mode, 0, 2},  // 2: engineering notation
    {"fix_decimals", &Settings::fix_decimals, INT16_MIN, INT16_MAX},
    {"CF", &Settings::CF, 0, INT16_MAX},
    {"PF", &Settings::PF, 0, INT16_MAX},
    {"cd_mode", &Settings::cd_mode, 0, 1},
    {"be_mode", &Settings::be_mode, 0, 1},
};
}  // namespace

static OpenSession session;

// Returns 0 so that a caller can report and fail in one statement; delete_session turns that into
// its own failure value 1 with a comma expression.
static int session_error(const std::string &name, const std::string &what) {
    std::fprintf(stderr, "numbra: session '%s': %s\n", name.c_str(), what.c_str());
    return 0;
}

// The name becomes one folder name under the sessions root, so it must not lead elsewhere: no
// slash, no leading dot, and no ".." even inside, which refuses "a..b" as well. The limit of 100
// counts bytes, not characters.
bool session_name_valid(const std::string &name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    // Unsigned matters here: where char is signed, the bytes of a UTF-8 name would compare as
    // negative, fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// $XDG_STATE_HOME (when absolute), else ~/.local/state; "" when there is no home.
static std::string state_home() {
    const char *xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    std::string home = home_folder();
    if (home.empty()) return "";
    return home + "/.local/state";
}

// An empty result means there is no place for sessions; callers test for it before they open or
// list a folder.
static std::string sessions_root() {
    std::string home = state_home();
    return home.empty() ? "" : home + "/numbra/sessions";
}

// mkdir -p with mode 0700 for the folders it makes.
static int make_folders(const std::string &path) {
    // Each slash after the first character, and the end of the path, closes one prefix to create:
    // "/a/b" makes "/a" and then "/a/b".
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return 0;
    }
    // EEXIST is accepted above even when the existing thing is a plain file, so only this check
    // shows that the path really ends in a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Equal settings must always give equal text, because save_line compares it with the saved text to
// decide whether the file needs replacing. The lines come out in table order, for example "cd_mode
// 1", with the stack depth last.
static std::string settings_text(const Settings &s) {
    std::string text = std::string(settings_magic) + "\n";
    char line[64];
    for (const SavedSetting &saved : saved_settings) {
        std::snprintf(line, sizeof line, "%s %d\n", saved.name, (int)(s.*saved.field));
        text += line;
    }
    // Written apart from the table because it is wider than the int16_t members that the table's
    // field pointers can reach.
    std::snprintf(line, sizeof line, "stack_top %ld\n", (long)s.stack_top);
    return text + line;
}

// Reads the settings text into *out (start-up values for what it leaves
// out); 0 when it is not a settings file of a session.
static int parse_settings(const std::string &text, Settings *out) {
    // Values gather in a local copy, so *out stays untouched when any line is refused.
    Settings s;
    size_t at = 0;
    bool first = true, seen_top = false;
    std::vector<bool> seen(sizeof saved_settings / sizeof saved_settings[0]);
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return 0;  // every line ends with a newline
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != settings_magic) return 0;
            first = false;
            continue;
        }
        size_t space = line.find(' ');
        if (space == std::string::npos) return 0;
        std::string name = line.substr(0, space), value = line.substr(space + 1);
        char *stop;
        // strtol reports a number too large for long only through errno, which it never clears
        // itself. Text after the digits, as in "12x", is caught by *stop.
        errno = 0;
        long v = std::strtol(value.c_str(), &stop, 10);
        if (value.empty() || *stop != '\0' || errno) return 0;
        if (name == "stack_top") {
            // -1 is the empty stack; otherwise the value is the index of the top record, so 2
            // means three numbers.
            if (seen_top || v < -1 || v > INT32_MAX) return 0;
            s.stack_top = (int32_t)v;
            seen_top = true;
            continue;
        }
        size_t i = 0;
        while (i < seen.size() && name != saved_settings[i].name) i++;
        // Refuses an unknown name, a setting given twice and a value outside its range, such as
        // precision 2 or sci_mode 3. Checking the range first also keeps the narrowing to int16_t
        // below from changing the value.
        if (i == seen.size() || seen[i] || v < saved_settings[i].lowest || v > saved_settings[i].highest) return 0;
        seen[i] = true;
        s.*saved_settings[i].field = (int16_t)v;
    }
    // The magic line, the stack depth and every table entry must have been seen, in whatever order
    // the settings came. A file cut off at a line end is caught here, one cut inside a line by the
    // newline test above.
    if (first || !seen_top || std::find(seen.begin(), seen.end(), false) != seen.end()) return 0;
    *out = s;
    return 1;
}

// Puts the saved settings in force, with what follows from the precision.
static void apply_settings(const Settings &saved) {
    // Start-up values go in first so that nothing from earlier use survives in settings that are
    // not saved. The precision goes through set_precision, not a plain assignment, which is why
    // the loop below passes over it.
    settings = Settings{};
    set_precision(saved.precision);
    fix_min_exponent = (int16_t)(precision - 1077);
    for (const SavedSetting &s : saved_settings)
        if (s.field != &Settings::precision) settings.*s.field = saved.*s.field;
    stack_top = saved.stack_top;
}

static int read_whole_file(const std::string &path, std::string *text) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    text->clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Once more than 65536 bytes are gathered and the file still goes on, reading gives up and
        // reports failure, so a huge file in place of the settings is not taken into memory whole.
        if (n <= 0 || text->size() > 65536) {
            close(fd);
            return n == 0;
        }
        text->append(buffer, (size_t)n);
    }
}

// Replaces dir/settings with text: settings.tmp, fsync, rename, fsync of the folder.
static int write_settings_file(const std::string &dir, int dir_fd, const std::string &text) {
    std::string tmp = dir + "/settings.tmp", path = dir + "/settings";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what is done until all of
        // it is out.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 need not set errno, so EIO stands in. The value is kept aside
            // because close and unlink may overwrite it before the caller prints it.
            int saved = errno ? errno : EIO;
            close(fd);
            unlink(tmp.c_str());
            errno = saved;
            return 0;
        }
        done += (size_t)n;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the name
    // "settings" on a file whose content was never written.
    if (fsync(fd) != 0 || close(fd) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        errno = saved;
        return 0;
    }
    // rename swaps the name in one step, so a reader finds the old text or the new one, never a
    // mixture. The fsync of the folder then makes the new name itself last through a crash.
    if (rename(tmp.c_str(), path.c_str()) != 0) return 0;
    return fsync(dir_fd) == 0;
}

// Checks a record file's header: a numbra record file with 1083-byte
// records, and a length that matches its record count unless a journal is
// to cut it back. *count receives the count.
static int check_record_file(const std::string &path, bool exact_length, int32_t *count, std::string *why) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return 0;
    }
    struct stat st;
    uint8_t header[7];
    bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, header, 7, 0) == 7;
    close(fd);
    if (!readable) {
        *why = path + ": not a record file of numbra";
        return 0;
    }
    // The count is stored lowest byte first: E8 03 00 00 is 1000. The top byte is shifted as
    // unsigned because it can reach the sign bit; a count with that bit set comes out negative and
    // is refused below.
    int32_t n = (int32_t)(header[0] | header[1] << 8 | header[2] << 16 | (uint32_t)header[3] << 24);
    uint16_t size = (uint16_t)(header[4] | header[5] << 8);
    if (size != number_record_size || header[6] != ' ' || n < 0) {
        *why = path + ": not a record file of numbra (wrong header or record size)";
        return 0;
    }
    // Seven header bytes plus the records: two records of 1083 bytes make 2173. The product is
    // formed in off_t, since about two million records already exceed 32 bits.
    off_t expected = 7 + (off_t)n * size;
    if (exact_length ? st.st_size != expected : st.st_size < 7) {
        *why = path + ": its length does not match its header (damaged)";
        return 0;
    }
    *count = n;
    return 1;
}

static void release_folder() {
    if (session.dir_fd >= 0) close(session.dir_fd);  // also drops the lock
    session.dir_fd = -1;
}

// Creates the files of a new session; the settings file comes last and
// marks the session complete.
static int create_session_files(const std::string &dir) {
    UmaskGuard mask(077);
    for (const char *name : {"STACK.VAR", "REG.VAR"}) {
        std::string path = dir + "/" + name;
        if (!record_file_create(path.c_str(), number_record_size, ' ')) return 0;
    }
    return 1;
}

// Brings the files on disk to the state after the last finished line and
// checks them; *text receives the settings file's text.
static int recover_and_check(const std::string &name, const std::string &dir, std::string *text) {
    std::string paths[2] = {dir + "/STACK.VAR", dir + "/REG.VAR"};
    std::string journal_path = dir + "/journal";
    std::vector<JournalEntry> entries;
    if (!journal_read(journal_path.c_str(), &entries))
        return session_error(name, journal_path + ": not a journal of numbra; refusing to use the session");
    std::string why;
    int32_t counts[2];
    for (int f = 0; f < 2; f++) {
        // A file with a 'G' entry in the journal may have a length that does not yet agree with
        // its header, so at first it only has to hold a header. The exact check follows once the
        // journal has been played back.
        bool grew = std::any_of(entries.begin(), entries.end(),
                                [f](const JournalEntry &e) { return e.kind == 'G' && e.file == f; });
        if (!check_record_file(paths[f], !grew, &counts[f], &why)) return session_error(name, why);
    }
    if (!read_whole_file(dir + "/settings", text))
        return session_error(name, dir + "/settings: " + std::strerror(errno ? errno : EIO));
    Settings parsed;
    if (!parse_settings(*text, &parsed))
        return session_error(name, dir + "/settings: not a settings file of numbra (damaged)");
    if (!entries.empty()) {
        const char *cpaths[2] = {paths[0].c_str(), paths[1].c_str()};
        if (!journal_play_back(entries, cpaths, 2)) return session_error(name, "cannot roll back the unfinished line");
        // An 'S' entry carries the settings text from before the line. Parsing it into parsed as
        // well makes the depth check at the end use the rolled-back depth, not that of the
        // unfinished line.
        for (const JournalEntry &e : entries)
            if (e.kind == 'S' && parse_settings(e.bytes, &parsed)) *text = e.bytes;
        // The journal is cleared last. If the program dies before that, the next start still finds
        // the entries and rolls back again.
        if (!write_settings_file(dir, session.dir_fd, *text) || !journal_clear_file(journal_path.c_str()))
            return session_error(name, std::string("cannot roll back the unfinished line: ") + std::strerror(errno));
        for (int f = 0; f < 2; f++)
            if (!check_record_file(paths[f], true, &counts[f], &why)) return session_error(name, why);
    }
    // The file may hold more records than the stack uses, but never fewer: a top index of 2 needs
    // at least three records.
    if (parsed.stack_top >= counts[0])
        return session_error(name, dir + "/settings: the stack depth does not match STACK.VAR (damaged)");
    return 1;
}

// Order matters throughout: the folder is locked before any session file is looked at, recovery
// comes before the record files are opened, and session.open is set last, so that the line
// functions do nothing for a session that failed to open. Failures before the lock is stored close
// the descriptor themselves; later ones go through release_folder or session_close. Returns 1 on
// success, 0 after a failure.
int session_open(const char *name_text) {
    std::string name = name_text;
    std::string root = sessions_root();
    if (root.empty()) return session_error(name, "no home folder for the saved sessions");
    std::string dir = root + "/" + name;
    {
        UmaskGuard mask(077);
        if (!make_folders(dir)) return session_error(name, dir + ": " + std::strerror(errno));
    }
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The owner is read from the open descriptor, so it is that of the very folder that gets
    // locked. The message is printed before close, which could change errno.
    if (fd < 0 || fstat(fd, &st) != 0) {
        session_error(name, dir + ": " + std::strerror(errno));
        if (fd >= 0) close(fd);
        return 0;
    }
    if (st.st_uid != getuid()) {
        close(fd);
        return session_error(name, dir + ": belongs to another user; refusing to use it");
    }
    // LOCK_NB makes a second program fail at once with a message instead of waiting for the first
    // to finish.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return session_error(name, errno == EWOULDBLOCK ? "in use by another numbra" : std::strerror(errno));
    }
    session.dir_fd = fd;
    session.dir = dir;
    session.name = name;

    std::string text;
    struct stat settings_st;
    // The settings file alone decides whether the session exists. lstat does not follow links, so
    // even a dangling link of that name counts as existing and goes on to the checks, not to
    // creation.
    bool exists = lstat((dir + "/settings").c_str(), &settings_st) == 0;
    if (!exists) {
        // A new session, or one whose creation was cut short (empty record files).
        for (const char *file : {"/STACK.VAR", "/REG.VAR"}) {
            int32_t count;
            std::string why;
            std::string path = dir + file;
            // Empty record files are what a creation cut short leaves behind, and they may be made
            // anew. Files with records in them hold someone's numbers, so the session is refused
            // before create_session_files can touch them.
            if (access(path.c_str(), F_OK) == 0 && (!check_record_file(path, true, &count, &why) || count > 0)) {
                release_folder();
                return session_error(name, path + ": record file without a settings file; refusing to use it");
            }
        }
        if (!journal_clear_file((dir + "/journal").c_str()) || !create_session_files(dir)) {
            release_folder();
            return 0;
        }
        text = settings_text(Settings{});
    } else if (!recover_and_check(name, dir, &text)) {
        release_folder();
        return 0;
    }

    // The record files, opened as at a fresh start, then the saved settings.
    session.paths[0] = dir + "/STACK.VAR";
    session.paths[1] = dir + "/REG.VAR";
    const char *stack_path = session.paths[0].c_str(), *register_path = session.paths[1].c_str();
    settings = Settings{};
    set_signal_cleanup(nullptr);  // a signal keeps the session: the journal undoes a line cut short
    if (!(stack_file = record_file_open(stack_path, 10))) {
        release_folder();
        return 0;
    }
    if (!(register_file = record_file_open(register_path, 10))) {
        record_file_close(stack_file);
        stack_file = nullptr;
        release_folder();
        return 0;
    }
    record_store_zero(register_file->template_record);
    Settings saved;
    (void)parse_settings(text, &saved);
    apply_settings(saved);
    RecordFile *files[2] = {stack_file, register_file};
    {
        UmaskGuard mask(077);
        if (!journal_open(&session.journal, (dir + "/journal").c_str(), files, 2)) {
            session_close();
            return 0;
        }
    }
    // Written only after the record files and the journal have opened. If one of those steps
    // fails, there is still no settings file, and the next start takes the folder for an
    // unfinished creation.
    if (!exists && !write_settings_file(dir, session.dir_fd, text)) {
        session_error(name, dir + "/settings: " + std::strerror(errno));
        session_close();
        return 0;
    }
    session.saved_text = text;
    session.open = true;
    session.line_start = settings;
    return 1;
}

bool session_is_open() { return session.open; }

// The copy of the settings is what session_line_end puts back in memory when the line cannot be
// kept.
void session_line_begin() {
    if (!session.open) return;
    journal_begin(&session.journal);
    session.line_start = settings;
}

// Writes the line's changes to the files; 0 (with a message) when it cannot.
// The journal gets the old bytes of what is still cached and the old
// settings in one flush; then the caches go back to the files, the files
// that changed are synced, the settings file is replaced, and emptying the
// journal makes the line final.
static int save_line(bool *settings_replaced) {
    std::string text = settings_text(settings);
    bool new_settings = text != session.saved_text;
    // The old settings go into the journal only when the file is about to be replaced; a null
    // pointer says that it stays as it is.
    if (!journal_keep_for_commit(&session.journal, new_settings ? &session.saved_text : nullptr)) {
        say(msg_disk_error, "journal", std::strerror(errno));
        return 0;
    }
    // The caches must be flushed before the fsync calls below, which can only sync what has been
    // handed to the system.
    if (!record_file_flush(stack_file) || !record_file_flush(register_file)) return 0;
    RecordFile *files[2] = {stack_file, register_file};
    for (int f = 0; f < 2; f++)
        if (journal_file_changed(&session.journal, f) && fsync(files[f]->stream) != 0) {
            say(msg_disk_error, f == 0 ? "STACK.VAR" : "REG.VAR", std::strerror(errno));
            return 0;
        }
    if (new_settings) {
        if (!write_settings_file(session.dir, session.dir_fd, text)) {
            say(msg_disk_error, "settings", std::strerror(errno));
            return 0;
        }
        *settings_replaced = true;
    }
    // Until this succeeds, a crash makes the next start roll the whole line back, so every changed
    // file has to be on disk by now.
    if (!journal_commit(&session.journal)) {
        say(msg_disk_error, "journal", std::strerror(errno));
        return 0;
    }
    // Updated only after the commit: on every failure above, session_line_end still needs the old
    // text to put the settings file back.
    session.saved_text = text;
    return 1;
}

// Returns 1 both when the line was saved and when it was undone with a message, as the session can
// go on in either case. It returns 0 only when the undo fails too. A true disk_error skips saving
// and goes straight to the undo.
int session_line_end(bool disk_error) {
    if (!session.open) return 1;
    bool settings_replaced = false;
    if (!disk_error && save_line(&settings_replaced)) return 1;
    // Back to the state before the line, on disk and in memory.
    settings = session.line_start;
    bool restored = journal_undo(&session.journal);
    // The journal's undo does not cover a settings file replaced in this same call, so the old
    // text is written back here.
    if (restored && settings_replaced) restored = write_settings_file(session.dir, session.dir_fd, session.saved_text);
    if (!restored) {
        session_error(session.name, std::string("cannot put the files back: ") + std::strerror(errno) +
                                        "; the next start rolls the line back");
        return 0;
    }
    say(msg_line_not_kept);
    return 1;
}

// Also clears up after session_open fails halfway, hence the tests for files that are not open.
// The folder goes last, so the lock holds until the files are closed and no other program can open
// the session before then.
void session_close() {
    journal_close(&session.journal);
    if (stack_file) record_file_close(stack_file);
    if (register_file) record_file_close(register_file);
    stack_file = register_file = nullptr;
    release_folder();
    session.open = false;
}

// Bytes of the regular files in a folder.
static long long folder_bytes(const std::string &dir) {
    long long total = 0;
    DIR *d = opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent *e = readdir(d)) {
        struct stat st;
        // lstat counts neither subfolders nor what a link points to, only regular files in the
        // folder itself.
        if (lstat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
    }
    closedir(d);
    return total;
}

// Takes no locks, so sessions in use elsewhere are listed too, with the settings last written to
// disk. With no home folder or no sessions it prints nothing, not even the heading, and still
// returns 0.
int list_sessions() {
    std::string root = sessions_root();
    std::vector<std::string> names;
    if (DIR *d = root.empty() ? nullptr : opendir(root.c_str())) {
        while (const dirent *e = readdir(d)) {
            struct stat st;
            // The name test also drops "." and "..", which readdir returns along with the real
            // entries.
            if (session_name_valid(e->d_name) && lstat((root + "/" + e->d_name).c_str(), &st) == 0 &&
                S_ISDIR(st.st_mode))
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    if (!names.empty()) std::printf("%-20s %10s %12s\n", "SESSION", "DEPTH", "BYTES");
    for (const std::string &name : names) {
        std::string text;
        Settings s;
        std::string dir = root + "/" + name;
        bool known = read_whole_file(dir + "/settings", &text) && parse_settings(text, &s);
        char depth[16];
        // The depth is one more than the top index, so an empty stack, stored as -1, shows 0. A
        // session whose settings cannot be read or parsed is still listed, with "?" in this
        // column.
        std::snprintf(depth, sizeof depth, "%ld", (long)s.stack_top + 1);
        std::printf("%-20s %10s %12lld\n", name.c_str(), known ? depth : "?", folder_bytes(dir));
    }
    return 0;
}

// Returns 0 when the session is gone and 1 after a message, the reverse of session_open's values.
// The lock is taken first and held until the folder is removed, so a session in use is not
// deleted.
int delete_session(const char *name_text) {
    std::string name = name_text;
    std::string root = sessions_root();
    std::string dir = root + "/" + name;
    int fd = root.empty() ? -1 : open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return session_error(name, errno == ENOENT || root.empty() ? "no such session" : std::strerror(errno)), 1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return session_error(name, "in use by another numbra; not deleted"), 1;
    }
    // Names are resolved from the locked descriptor. Results are ignored because some files, such
    // as settings.tmp, are normally absent; a file that could not be removed makes rmdir fail, and
    // that is reported.
    for (const char *file : session_file_names) (void)unlinkat(fd, file, 0);
    int removed = rmdir(dir.c_str()) == 0;
    // Kept because close may change errno before the message is made.
    int error = errno;
    close(fd);
    if (!removed) return session_error(name, dir + ": " + std::strerror(error)), 1;
    return 0;
}
