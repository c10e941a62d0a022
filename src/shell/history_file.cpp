/*
 * Keeps typed lines in a text file, one per line, and feeds them back to the line editor. Loading
 * reads the whole file, hands its tail to history_remember oldest first, and rewrites the file
 * only when it is over the cap. Appending opens, writes and closes for each line, so no descriptor
 * is held between calls. Both work out the path afresh and return quietly on failure.
 */
#include "shell/history_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/home_folder.h"
#include "shell/line_editor.h"

std::string history_file_path() {
    if (const char *named = std::getenv("NUMBRA_HISTORY")) return named;
    const char *xdg = std::getenv("XDG_STATE_HOME");
    std::string state;
    // A relative value counts as unset and falls through to the home folder.
    if (xdg && xdg[0] == '/') {
        state = xdg;
    } else {
        std::string home = home_folder();
        if (home.empty()) return "";
        state = home + "/.local/state";
    }
    return state + "/numbra/history";
}

// Makes the folders of the default place (mode 0700); a named file's folder
// must exist.
static void make_parent_folders(const std::string &path) {
    if (std::getenv("NUMBRA_HISTORY")) return;
    // Starts at 1 to skip the root slash; an existing folder just makes mkdir fail, which is
    // ignored.
    for (size_t at = 1; at < path.size(); at++)
        if (path[at] == '/') (void)mkdir(path.substr(0, at).c_str(), 0700);
}

// A line as the editor would have let it be typed: printable ASCII and tabs,
// at most 254 characters.
static std::string clean_line(const std::string &raw) {
    std::string line;
    for (char c : raw)
        if ((c >= 0x20 && c <= 0x7E) || c == '\t') line += c;
    return line.substr(0, 254);
}

static std::vector<std::string> read_lines(const std::string &path) {
    std::vector<std::string> lines;
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then turns away.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return lines;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return lines;
    }
    std::string data;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) data.append(buffer, (size_t)n);
    close(fd);
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        // A last line without a newline still counts: "a\nb" and "a\nb\n" both give two lines.
        if (end == std::string::npos) end = data.size();
        lines.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Replaces the file with its last lines: a temporary file, then rename.
static void cut_back(const std::string &path, const std::vector<std::string> &lines) {
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string text;
    // Needs more than history_file_cap lines, or the unsigned subtraction wraps; 2005 lines start
    // at index 5.
    for (size_t i = lines.size() - history_file_cap; i < lines.size(); i++) text += lines[i] + "\n";
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && fsync(fd) == 0;
    // close comes first in the test so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) unlink(tmp.c_str());
}

void history_file_load() {
    std::string path = history_file_path();
    if (path.empty()) return;
    std::vector<std::string> lines = read_lines(path);
    // With 25 lines this is 15; blank lines among those ten are skipped, not replaced by earlier
    // ones.
    size_t first = lines.size() > history_file_loaded ? lines.size() - history_file_loaded : 0;
    for (size_t i = first; i < lines.size(); i++) {
        std::string line = clean_line(lines[i]);
        if (line.find_first_not_of(" \t") != std::string::npos) history_remember(line.c_str());
    }
    if (lines.size() > (size_t)history_file_cap) cut_back(path, lines);
}

void history_file_append(const char *line) {
    if (std::strspn(line, " \t") == std::strlen(line)) return;
    std::string path = history_file_path();
    if (path.empty()) return;
    make_parent_folders(path);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string text = clean_line(line) + "\n";
        (void)!write(fd, text.data(), text.size());  // one write: lines of two runs never mix
    }
    close(fd);
}
