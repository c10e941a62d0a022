/*
 * Replays terminal output into a grid of characters and compares that grid with an expected prompt
 * and line. Bytes enter through feed, which keeps an unfinished escape sequence in pending_
 * between calls, so output may be split at any byte. A finished sequence moves the cursor or edits
 * cells; a printable byte goes through put. Rows and columns count from 0 here but from 1 in the
 * sequences. Inserting a row goes with dropping one, which keeps the grid's height fixed.
 */
#include "support/screen_model.h"

#include <algorithm>
#include <cstdlib>

ScreenModel::ScreenModel(int r, int c) : rows(r), cols(c), cells((size_t)r, std::string((size_t)c, ' ')) {}

void ScreenModel::clear(int r, int from, int to) {
    for (int c = std::max(0, from); c < std::min(cols, to); c++) cells[(size_t)r][(size_t)c] = ' ';
}

// The column stays as it is, so a bare LF moves straight down. On the bottom row the top row is
// dropped and a blank one added below, which leaves row at rows - 1.
void ScreenModel::line_feed() {
    if (row < rows - 1) {
        row++;
        return;
    }
    cells.erase(cells.begin());
    cells.push_back(std::string((size_t)cols, ' '));
    scrolled++;
}

void ScreenModel::put(char c) {
    // The wrap is done late, by the next character. With 10 columns the tenth character leaves col
    // at 9 and sets the flag; the eleventh then goes to column 0 of the next row.
    if (wrap_pending) {
        col = 0;
        line_feed();
        wrap_pending = false;
    }
    cells[(size_t)row][(size_t)col] = c;
    if (col == cols - 1)
        wrap_pending = true;
    else
        col++;
}

// sequence: the bytes after ESC [ up to and including the final byte.
void ScreenModel::control_sequence(const std::string &sequence) {
    char final_byte = sequence.back();
    std::string body = sequence.substr(0, sequence.size() - 1);
    if (!body.empty() && (body[0] == '?' || body.find(' ') != std::string::npos)) return;  // modes, cursor shape
    std::vector<int> numbers;
    size_t at = 0;
    // The <= gives an empty body one pass, so numbers has at least one entry and numbers[0] can be
    // read below. A trailing semicolon adds a 0: "5;" becomes 5 and 0.
    while (at <= body.size()) {
        size_t semi = body.find(';', at);
        std::string part = body.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        numbers.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    // A missing or zero count means 1 for the movements. K and J read numbers[0] itself, because 0
    // is a mode of its own there.
    int n = std::max(1, numbers[0]);
    // The sequences handled below cancel a waiting wrap. The default case puts it back, so a
    // skipped one, such as a colour change, does not alter where the next character lands.
    bool was_pending = wrap_pending;
    wrap_pending = false;
    switch (final_byte) {
    case 'A': row = std::max(0, row - n); break;
    case 'B': row = std::min(rows - 1, row + n); break;
    case 'C': col = std::min(cols - 1, col + n); break;
    case 'D': col = std::max(0, col - n); break;
    case 'G': col = std::min(cols - 1, n - 1); break;
    case 'H':
        row = std::min(rows - 1, n - 1);
        // ESC [ 3;5 H gives row 2 and column 4; without a second number the column is 0.
        col = numbers.size() > 1 ? std::min(cols - 1, std::max(1, numbers[1]) - 1) : 0;
        break;
    case 'L':  // insert n blank rows at the cursor's row; the last rows are lost
        for (int i = 0; i < n; i++) {
            cells.insert(cells.begin() + row, std::string((size_t)cols, ' '));
            cells.pop_back();
        }
        col = 0;
        break;
    case 'K':
        if (numbers[0] == 0) clear(row, col, cols);
        // clear stops before its end column, so col + 1 erases the cursor's own cell too.
        if (numbers[0] == 1) clear(row, 0, col + 1);
        if (numbers[0] == 2) clear(row, 0, cols);
        break;
    case 'J':
        if (numbers[0] == 0) {
            clear(row, col, cols);
            for (int r = row + 1; r < rows; r++) clear(r, 0, cols);
        } else if (numbers[0] == 2) {
            for (int r = 0; r < rows; r++) clear(r, 0, cols);
        }
        break;
    default: wrap_pending = was_pending; break;
    }
}

void ScreenModel::feed(const std::string &bytes) {
    for (char ch : bytes) {
        unsigned char c = (unsigned char)ch;
        if (!pending_.empty()) {
            pending_ += ch;
            // Any second byte other than '[' completes the sequence, known or not.
            if (pending_.size() == 2 && pending_[1] != '[') {
                if (ch == '7') saved_row = row, saved_col = col;
                // The saved position is limited on restoring, since a resize in between may have
                // made the screen narrower.
                if (ch == '8')
                    row = std::min(saved_row, rows - 1), col = std::min(saved_col, cols - 1), wrap_pending = false;
                if (ch == 'D') line_feed(), wrap_pending = false;  // index
                if (ch == 'M') {                                   // reverse index
                    if (row > 0) {
                        row--;
                    } else {
                        cells.insert(cells.begin(), std::string((size_t)cols, ' '));
                        cells.pop_back();
                    }
                    wrap_pending = false;
                }
                pending_.clear();
            } else if (pending_.size() > 2 && c >= 0x40 && c <= 0x7E) {
                // '[' itself lies in the range of final bytes, so the size test above keeps it
                // from ending the sequence. substr(2) drops ESC and '['.
                control_sequence(pending_.substr(2));
                pending_.clear();
            }
            continue;
        }
        if (c == 0x1b) {
            pending_.assign(1, (char)0x1b);
        } else if (c == '\r') {
            col = 0;
            wrap_pending = false;
        } else if (c == '\n') {
            line_feed();
            wrap_pending = false;
        } else if (c == '\b') {
            if (col > 0) col--;
            wrap_pending = false;
        } else if (c >= 0x20 && c < 0x7F) {
            put(ch);
        } else if (c >= 0xC0) {
            put('?');  // the first byte of a UTF-8 character takes the cell
        }
        // other control bytes (the bell) and UTF-8 continuation bytes show nothing
    }
}

void ScreenModel::resize(int new_cols) {
    for (std::string &r : cells) r.resize((size_t)new_cols, ' ');
    cols = new_cols;
    col = std::min(col, cols - 1);
    wrap_pending = false;
}

std::string ScreenModel::text(int r) const {
    if (r < 0 || r >= rows) return "";
    std::string t = cells[(size_t)r];
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

std::vector<std::string> ScreenModel::texts() const {
    std::vector<std::string> all;
    for (int r = 0; r < rows; r++) all.push_back(text(r));
    return all;
}

std::string ScreenModel::mismatch(const std::string &prompt, const std::string &line, int cursor) const {
    if (wrap_pending) return "the cursor waits in the last column";
    return line_mismatch(texts(), row, col, cols, prompt, line, cursor);
}

static std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string line_mismatch(const std::vector<std::string> &rows, int cursor_row, int cursor_col, int width,
                          const std::string &prompt, const std::string &line, int cursor) {
    std::string all = prompt + line;
    int at = (int)prompt.size() + cursor;
    // With width 10, a prompt of 2 characters and cursor 15, at is 17: the cursor must be in
    // column 7, and the prompt starts one row above it.
    int top = cursor_row - at / width;
    std::string where = " (cursor at row " + std::to_string(cursor_row) + " column " + std::to_string(cursor_col) + ")";
    if (cursor_col != at % width)
        return "cursor in column " + std::to_string(cursor_col) + ", not " + std::to_string(at % width) + where;
    if (top < 0) return "the prompt's row would be above the screen" + where;
    // Counts the row a cursor after the last character stands on. 20 characters at width 10 give 3
    // rows, the third expected to be blank.
    int used = (int)all.size() / width + 1;
    for (int r = 0; r < used; r++) {
        std::string expected = trimmed(all.substr(std::min(all.size(), (size_t)(r * width)), (size_t)width));
        // A row past the bottom of the screen counts as blank, so text expected there is reported
        // as missing.
        std::string shown = top + r < (int)rows.size() ? trimmed(rows[(size_t)(top + r)]) : "";
        if (shown != expected)
            return "row " + std::to_string(r) + " shows \"" + shown + "\", not \"" + expected + "\"" + where;
    }
    for (int r = top + used; r < (int)rows.size(); r++)
        if (!trimmed(rows[(size_t)r]).empty())
            return "row " + std::to_string(r - top) + " below the line shows \"" + rows[(size_t)r] + "\"" + where;
    return "";
}
