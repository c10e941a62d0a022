/*
 * Translates the text notation for keystrokes into the forms a test needs, with one table pairing
 * a key name with its editor code, its xterm bytes and its tmux name. key_tokens splits a text
 * first; key_code, xterm_bytes and tmux_keys then each take one token, and treat it as plain text
 * when the table lacks it. load_line_edits reads such texts from a data file.
 */
#include "support/editor_keys.h"

#include <cstdlib>
#include <fstream>

#include "platform/keys.h"

namespace {
struct NamedKey {
    const char *name;
    int code;           // as read_edit_key gives it
    const char *xterm;  // what an xterm sends
    const char *tmux;   // the send-keys name
};
// Names are unique but codes need not be: Esc and ^X both give key_ctrl_x while sending different
// bytes. Hi has no tmux name, so tmux_keys returns an empty string for it.
const NamedKey named_keys[] = {
    {"Enter", key_enter, "\r", "Enter"},     {"Home", key_home, "\x1b[H", "Home"},
    {"End", key_end, "\x1b[F", "End"},       {"Left", key_left, "\x1b[D", "Left"},
    {"Right", key_right, "\x1b[C", "Right"}, {"Up", key_up, "\x1b[A", "Up"},
    {"Down", key_down, "\x1b[B", "Down"},    {"Ins", key_insert, "\x1b[2~", "IC"},
    {"Del", key_delete, "\x1b[3~", "DC"},    {"BS", key_backspace, "\x7f", "BSpace"},
    {"Esc", key_ctrl_x, "\x1b", "Escape"},   {"^X", key_ctrl_x, "\x18", "C-x"},
    {"^A", key_ctrl_a, "\x01", "C-a"},       {"^B", key_ctrl_b, "\x02", "C-b"},
    {"^E", key_ctrl_e, "\x05", "C-e"},       {"^R", key_ctrl_r, "\x12", "C-r"},
    {"F1", key_f1, "\x1bOP", "F1"},          {"^C", 0x03, "\x03", "C-c"},
    {"Tab", key_tab, "\t", "Tab"},           {"F5", 0x3F00, "\x1b[15~", "F5"},
    {"LF", key_line_feed, "\n", "C-j"},      {"Hi", 0xE9, "\xe9", ""},
};

const NamedKey *named(const std::string &token) {
    // Every table name has at least two characters, so a single character always stands for
    // itself.
    if (token.size() < 2) return nullptr;
    for (const NamedKey &k : named_keys)
        if (token == k.name) return &k;
    return nullptr;
}
}  // namespace

std::vector<std::string> key_tokens(const std::string &text) {
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size(); i++) {
        size_t close = text.find('>', i);
        // "<>" and a '<' with no '>' after it fail this test, and the '<' becomes an ordinary
        // character.
        if (text[i] == '<' && close != std::string::npos && close > i + 1) {
            std::string name = text.substr(i + 1, close - i - 1);
            if (name[0] == '*' && !tokens.empty()) {
                std::string last = tokens.back();
                // N counts the token already in the list, so "x<*3>" adds two more x; a count of 0
                // or 1 adds none.
                for (int n = std::atoi(name.c_str() + 1); n > 1; n--) tokens.push_back(last);
                i = close;
                continue;
            }
            if (named(name)) {
                tokens.push_back(name);
                i = close;
                continue;
            }
        }
        tokens.push_back(std::string(1, text[i]));
    }
    return tokens;
}

int key_code(const std::string &token) {
    if (const NamedKey *k = named(token)) return k->code;
    // The cast keeps a byte above 0x7F positive: "\xe9" gives 233 even where char is signed.
    return (unsigned char)token[0];
}

std::vector<int> key_codes(const std::string &text) {
    std::vector<int> codes;
    for (const std::string &t : key_tokens(text)) codes.push_back(key_code(t));
    return codes;
}

std::string xterm_bytes(const std::string &token) {
    if (const NamedKey *k = named(token)) return k->xterm;
    return token;
}

std::string tmux_keys(const std::string &token) {
    if (const NamedKey *k = named(token)) return k->tmux;
    // A single quote cannot stand inside single quotes in a shell, so this one character goes in
    // double quotes.
    if (token == "'") return "-l \"'\"";
    return "-l '" + token + "'";
}

std::vector<LineEditCase> load_line_edits() {
    std::vector<LineEditCase> cases;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/line_edits.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        size_t bar = line.find(" | ");
        // The split is at the first " | ", so the keys may contain that text but the name may not.
        if (bar == std::string::npos) continue;
        cases.push_back({line.substr(0, bar), line.substr(bar + 3)});
    }
    return cases;
}
