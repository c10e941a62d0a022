// Keys written as text for the editor tests: plain characters stand for
// themselves, <Name> for a named key, and <*N> makes the token before it
// count N times in all ("x<*100>", "<Left><*40>"). Each key has its code as
// the editor takes it, the bytes an xterm sends for it, and its tmux name.
#pragma once
#include <string>
#include <vector>

// The keys of text, one token each: a character, or a key name.
std::vector<std::string> key_tokens(const std::string &text);

// The code edit_key takes for a token (a character gives its code).
int key_code(const std::string &token);
std::vector<int> key_codes(const std::string &text);

// The bytes an xterm sends for a token.
std::string xterm_bytes(const std::string &token);

// The arguments of tmux send-keys for a token.
std::string tmux_keys(const std::string &token);

// One row of tests/data/line_edits.txt: a name and the keys typed at the prompt.
struct LineEditCase {
    std::string name;
    std::string keys;
};
std::vector<LineEditCase> load_line_edits();
