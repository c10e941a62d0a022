#include "platform/home_folder.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Splits one line into its colon-separated fields; returns the home field
// when the line has at least six fields and its uid field is exactly `uid`.
static bool entry_home(const std::string &line, uid_t uid, std::string &home) {
    std::string fields[7];
    size_t count = 0, start = 0;
    for (size_t at = 0; at <= line.size() && count < 7; at++) {
        if (at == line.size() || line[at] == ':') {
            fields[count++] = line.substr(start, at - start);
            start = at + 1;
        }
    }
    if (count < 6) return false;
    const std::string &id = fields[2];
    if (id.empty() || id.size() > 10) return false;
    unsigned long value = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value != static_cast<unsigned long>(uid)) return false;
    home = fields[5];
    return true;
}

std::string passwd_home(const char *path, uid_t uid) {
    FILE *file = std::fopen(path, "re");
    if (!file) return "";
    // Lines longer than any real entry are skipped whole, never cut.
    const size_t longest = 4096;
    std::string line, home;
    bool found = false;
    int c;
    while (!found && (c = std::fgetc(file)) != EOF) {
        if (c != '\n') {
            if (line.size() <= longest) line += static_cast<char>(c);
            continue;
        }
        if (line.size() <= longest) found = entry_home(line, uid, home);
        line.clear();
    }
    if (!found && !line.empty() && line.size() <= longest) found = entry_home(line, uid, home);
    std::fclose(file);
    if (!found || home.empty() || home[0] != '/') return "";
    return home;
}

std::string home_folder() {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    return passwd_home("/etc/passwd", geteuid());
}
