// A model of an xterm-like screen for tests: the bytes the calculator writes
// are fed in, and the rows and the cursor are read back. It knows what the
// line editor and the console use: printable characters with automatic wrap
// (the cursor waits in the last column until the next character), CR, LF
// (scrolling at the bottom), BS, cursor movement (CSI A B C D G H), erasing
// (CSI K, CSI J), inserting rows (CSI L), index and reverse index (ESC D,
// ESC M) and saving the cursor (ESC 7, ESC 8); other sequences are skipped. A resize keeps each row as it was drawn and
// cuts it, as xterm does.
#pragma once
#include <string>
#include <vector>

// "" when the rows (texts without trailing blanks) show the prompt and the
// line from the prompt's row on, wrapped at width, with nothing below them
// and the cursor on the line's character cursor; otherwise what differs.
// The prompt's row is found from the cursor's.
std::string line_mismatch(const std::vector<std::string> &rows, int cursor_row, int cursor_col, int width,
                          const std::string &prompt, const std::string &line, int cursor);

struct ScreenModel {
    int rows, cols;
    std::vector<std::string> cells;  // rows strings of cols characters
    int row = 0, col = 0;
    bool wrap_pending = false;  // a character was written in the last column
    int scrolled = 0;           // rows scrolled off the top so far
    int saved_row = 0, saved_col = 0;

    ScreenModel(int rows, int cols);
    void feed(const std::string &bytes);
    void resize(int new_cols);
    std::string text(int r) const;  // row r without trailing blanks
    std::vector<std::string> texts() const;
    // line_mismatch for this screen, "" also demanding no wrap pending.
    std::string mismatch(const std::string &prompt, const std::string &line, int cursor) const;

  private:
    std::string pending_;  // an escape sequence not yet complete
    void put(char c);
    void line_feed();
    void control_sequence(const std::string &sequence);
    void clear(int r, int from, int to);
};
