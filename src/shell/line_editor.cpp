#include "shell/line_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "shell/piped_input.h"

EditorState editor;

void edit_set_prompt(const char *prompt) { editor.prompt = prompt; }

void edit_set_command_names(std::vector<std::string> names) { editor.command_names = std::move(names); }

void echo_char(char c) {
    editor.pending_echo += c;
    if (c == '\n') editor.pending_echo += '\r';
}

void echo_string(const char *text) {
    for (; *text; text++) echo_char(*text);
}

static void echo_text(const char *text, int length) { editor.pending_echo.append(text, (size_t)length); }

static void echo_flush() {
    if (editor.pending_echo.empty()) return;
    out_write_now(editor.pending_echo.data(), editor.pending_echo.size());
    editor.pending_echo.clear();
}

static void echo_backspaces(int count) {
    for (int i = 0; i < count; i++) echo_char('\b');
}

// A control sequence with a count: ESC [ count letter.
static void echo_sequence(int count, char letter) { editor.pending_echo += "\x1b[" + std::to_string(count) + letter; }

// ---- Where the line stands on the screen ----------------------------------
//
// The prompt starts at the left edge of a row and the line follows it. With
// the width known, character i of the line is in row (prompt + i) / width of
// the line's rows and column (prompt + i) % width. A line that fits in its
// row (the cursor after its last character still in that row) is echoed with
// characters and backspaces alone; one that does not is drawn by row and
// column, and then the cursor never rests in the last column waiting to
// wrap: a line ending at the right edge puts it on the next row.

// The width used for drawing: 0 (unknown, draw on one row) when it cannot
// be read or leaves no room after the prompt.
static int drawing_width() {
    int w = editor.width;
    return w > (int)editor.prompt.size() + 1 ? w : 0;
}

// The terminal's width as it is now, while the editor has the terminal (0
// otherwise): a window resized while another program had the terminal (the
// help viewer, the shell during a stop) sent this program no SIGWINCH.
static int width_now() { return terminal_keys_active() ? terminal_width() : 0; }

static bool fits_in_row(int length) {
    int w = drawing_width();
    return w == 0 || (int)editor.prompt.size() + length < w;
}

namespace {
struct Cell {
    int row, col;
};
}  // namespace

static Cell cell_of(int index, int width) {
    int at = (int)editor.prompt.size() + index;
    if (width <= 0) return {0, at};
    return {at / width, at % width};
}

static void move_between(Cell from, Cell to) {
    if (to.row < from.row) echo_sequence(from.row - to.row, 'A');
    if (to.row > from.row) echo_sequence(to.row - from.row, 'B');
    if (to.col < from.col) echo_sequence(from.col - to.col, 'D');
    if (to.col > from.col) echo_sequence(to.col - from.col, 'C');
}

// After writing a line that ends at the right edge: the cursor waits in the
// last column; a blank and a backspace take it to the next row for real.
static void settle_at_end(int length) {
    int w = drawing_width();
    if (w > 0 && length > 0 && !fits_in_row(length) && cell_of(length, w).col == 0) echo_string(" \b");
}

// From the end of the line (just drawn) back to the cursor.
static void back_to_cursor(const LineEdit *e) {
    if (fits_in_row(e->line_length))
        echo_backspaces(e->line_length - e->cursor_pos);
    else
        move_between(cell_of(e->line_length, drawing_width()), cell_of(e->cursor_pos, drawing_width()));
}

void redraw_line(LineEdit *e) {
    echo_char('\r');
    echo_text(editor.prompt.data(), (int)editor.prompt.size());
    echo_text(e->line, e->line_length);
    if (fits_in_row(e->line_length)) {
        echo_string("\x1b[K");  // whatever was left on the row after the line
    } else {
        settle_at_end(e->line_length);
        echo_string("\x1b[J");  // whatever was left below the line
    }
    back_to_cursor(e);
    editor.key_drew_all = true;
}

// The line and cursor before a key, to draw the difference by row and column.
namespace {
struct Shown {
    char text[256];
    int length;
    int cursor;
};
}  // namespace

static void draw_change(const LineEdit *e, const Shown &old, int cursor) {
    int w = drawing_width();
    int same = 0;
    int common = std::min(old.length, (int)e->line_length);
    while (same < common && old.text[same] == e->line[same]) same++;
    if (same == e->line_length && old.length == e->line_length) {
        move_between(cell_of(old.cursor, w), cell_of(cursor, w));
        return;
    }
    move_between(cell_of(old.cursor, w), cell_of(same, w));
    echo_text(e->line + same, e->line_length - same);
    if (e->line_length > same) settle_at_end(e->line_length);
    if (old.length > e->line_length) echo_string("\x1b[J");
    move_between(cell_of(e->line_length, w), cell_of(cursor, w));
}

// ---- Editing ----------------------------------------------------------------

static void ring_bell() {
    echo_char('\a');
    editor.key_rang = true;
}

static int cursor_left(LineEdit *e) {
    if (e->cursor_pos == 0) return 0;
    echo_char('\b');
    e->cursor_pos--;
    return 1;
}

static int cursor_right(LineEdit *e) {
    if (e->cursor_pos >= e->line_length) return 0;
    echo_char(e->line[e->cursor_pos]);
    e->cursor_pos++;
    return 1;
}

static void cursor_home(LineEdit *e) {
    while (cursor_left(e)) {
    }
}

static void cursor_end(LineEdit *e) {
    while (cursor_right(e)) {
    }
}

// Wipes the line from the screen: to its end, then rub out every character.
static void erase_line(LineEdit *e) {
    cursor_end(e);
    e->cursor_pos = 0;
    for (; e->line_length > 0; e->line_length--) echo_string("\b \b");
}

// Removes the character under the cursor and redraws the rest of the line;
// the screen cursor ends where it was.
static void delete_at_cursor(LineEdit *e) {
    for (int i = e->cursor_pos + 1; i < e->line_length; i++) {
        e->line[i - 1] = e->line[i];
        echo_char(e->line[i - 1]);
    }
    echo_char(' ');
    echo_backspaces(e->line_length - e->cursor_pos);
    e->line_length--;
}

static void toggle_insert() {
    editor.insert_mode = (int16_t)(1 - editor.insert_mode);
    if (editor.insert_mode)
        set_cursor_shape(4, 7);  // a half block
    else
        set_cursor_shape(6, 7);  // an underline
}

static void insert_char(LineEdit *e, char c) {
    std::memmove(e->line + e->cursor_pos + 1, e->line + e->cursor_pos, e->line_length - e->cursor_pos);
    e->line[e->cursor_pos] = c;
    for (int i = e->cursor_pos; i <= e->line_length; i++) echo_char(e->line[i]);
    echo_backspaces(e->line_length - e->cursor_pos);
    e->line_length++;
    e->cursor_pos++;
}

static void put_char(LineEdit *e, char c) {
    if (e->line_length >= e->size - 1) return;
    if (editor.insert_mode) {
        insert_char(e, c);
        return;
    }
    e->line[e->cursor_pos] = c;
    echo_char(c);
    if (e->cursor_pos == e->line_length) e->line_length++;
    e->cursor_pos++;
}

// Puts a history line into the (empty) line and shows it, cursor at its end.
static void show_history_line(LineEdit *e, int slot) {
    size_t length = strnlen(editor.history[slot], e->size - 1);
    std::memcpy(e->line, editor.history[slot], length);
    e->line[length] = '\0';
    echo_string(e->line);
    e->line_length = e->cursor_pos = (uint16_t)length;
}

// Up (11 slots on, one back around the ring) or Down (1 slot on). The typed line is
// lost either way; the walk stops at the empty slots on both ends.
static void history_step(LineEdit *e, int step) {
    erase_line(e);
    int next = (e->browse_index + step) % history_slots;
    if (editor.history[e->browse_index][0] != '\0' || editor.history[next][0] != '\0') {
        e->browse_index = (uint16_t)next;
        show_history_line(e, next);
    }
}

static void submit_line(LineEdit *e) {
    e->line[e->line_length] = '\0';
    echo_char('\n');
    history_remember(e->line);
}

void history_remember(const char *line) {
    char *newest = editor.history[editor.history_index];
    if (line[0] != '\0' && std::strcmp(line, newest) != 0) {
        editor.history_index = (uint16_t)((editor.history_index + 1) % history_slots);
        std::snprintf(editor.history[editor.history_index], sizeof editor.history[editor.history_index], "%.254s",
                      line);
    }
}

// Ctrl-R: the newest history line is entered again at once.
static int repeat_last_line(LineEdit *e) {
    erase_line(e);
    show_history_line(e, editor.history_index);
    if (e->line_length == 0) return 0;
    submit_line(e);
    return 1;
}

// ---- Words: what Tab completes and F1 looks up --------------------------------

static bool is_word_char(char c) { return c != ' ' && c != '\t' && !std::strchr("+-*/\\^%'\"~", c); }
static bool is_operator(char c) { return c != '\0' && std::strchr("+-*/\\^%", c); }

static bool same_name(const std::string &name, const char *text, int length) {
    if ((int)name.size() != length) return false;
    for (int i = 0; i < length; i++)
        if (std::toupper((unsigned char)name[i]) != std::toupper((unsigned char)text[i])) return false;
    return true;
}

std::string edit_command_at_cursor(const LineEdit *e) {
    const char *l = e->line;
    int n = e->line_length, c = e->cursor_pos;
    int at = -1;
    if (c < n && l[c] != ' ' && l[c] != '\t')
        at = c;
    else if (c >= 1 && l[c - 1] != ' ' && l[c - 1] != '\t')
        at = c - 1;
    else if (c >= 2 && l[c - 1] == ' ' && l[c - 2] != ' ' && l[c - 2] != '\t')
        at = c - 2;
    if (at < 0) return "";
    int start = at, end = at + 1;
    if (is_word_char(l[at])) {
        while (start > 0 && is_word_char(l[start - 1])) start--;
        while (end < n && is_word_char(l[end])) end++;
    } else if (!is_operator(l[at])) {
        return "";
    }
    for (const std::string &name : editor.command_names)
        if (same_name(name, l + start, end - start)) return name;
    return "";
}

// The command names starting with the text (any case), in alphabetical order.
static std::vector<std::string> names_starting(const char *text, int length) {
    std::vector<std::string> found;
    for (const std::string &name : editor.command_names)
        if ((int)name.size() >= length && same_name(name.substr(0, (size_t)length), text, length))
            found.push_back(name);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

static size_t common_prefix(const std::vector<std::string> &names) {
    size_t length = names[0].size();
    for (const std::string &n : names) {
        size_t i = 0;
        while (i < length && i < n.size() && n[i] == names[0][i]) i++;
        length = i;
    }
    return length;
}

// Shows the names under the line in columns, then the prompt and the line
// again below them.
static void list_names(LineEdit *e, const std::vector<std::string> &names) {
    int w = drawing_width();
    if (fits_in_row(e->line_length))
        echo_text(e->line + e->cursor_pos, e->line_length - e->cursor_pos);
    else
        move_between(cell_of(e->cursor_pos, w), cell_of(e->line_length, w));
    // A line ending at the right edge has the cursor on a fresh row already.
    if (fits_in_row(e->line_length) || cell_of(e->line_length, w).col != 0) echo_text("\r\n", 2);
    size_t widest = 0;
    for (const std::string &n : names) widest = std::max(widest, n.size());
    int column_width = (int)widest + 2;
    int columns = std::max(1, ((w > 0 ? w : 80) + 2) / column_width);  // no blanks after the last
    int rows = ((int)names.size() + columns - 1) / columns;
    for (int r = 0; r < rows; r++) {
        std::string row;
        for (int c = 0; c < columns; c++) {
            size_t i = (size_t)(c * rows + r);
            if (i >= names.size()) break;
            row.resize((size_t)(c * column_width), ' ');
            row += names[i];
        }
        row += "\r\n";
        echo_text(row.data(), (int)row.size());
    }
    redraw_line(e);
}

// Tab: completes the word before the cursor to a command name. One name
// completes it and adds a blank; several extend it to what they share, and
// a second Tab lists them; none rings the bell. The added letters follow
// the case of the last letter typed.
static void complete_word(LineEdit *e) {
    int start = e->cursor_pos;
    while (start > 0 && is_word_char(e->line[start - 1])) start--;
    int typed = e->cursor_pos - start;
    std::vector<std::string> names = names_starting(e->line + start, typed);
    if (names.empty()) {
        ring_bell();
        return;
    }
    if (names.size() > 1 && e->tab_pending) {
        e->tab_pending = false;
        list_names(e, names);
        return;
    }
    std::string add = names[0].substr((size_t)typed, common_prefix(names) - (size_t)typed);
    bool lower = false;
    for (int i = start; i < e->cursor_pos; i++)
        if (std::isalpha((unsigned char)e->line[i])) lower = std::islower((unsigned char)e->line[i]);
    for (char &c : add) c = (char)(lower ? std::tolower((unsigned char)c) : c);
    bool blank_follows = e->cursor_pos < e->line_length && e->line[e->cursor_pos] == ' ';
    if (names.size() == 1 && !blank_follows) add += ' ';
    if (e->line_length + (int)add.size() > e->size - 1) {
        ring_bell();  // no room for the whole name
        return;
    }
    for (char c : add) insert_char(e, c);
    if (names.size() == 1 && blank_follows) (void)cursor_right(e);
    if (names.size() > 1) {
        if (add.empty()) ring_bell();
        e->tab_pending = true;
    }
}

// A note on rows of its own above the line (as many as it takes at the
// terminal's width): room is made below the line's last row, the rows are
// inserted above its first, and the line moves down with the cursor on its
// character. Without a known width, one row above the cursor's.
static void note_above_line(const LineEdit *e, const char *text) {
    int w = drawing_width();
    if (w == 0) {
        show_note_above_line(text);
        return;
    }
    int length = (int)std::strlen(text);
    int rows = std::max(1, (length + w - 1) / w);
    Cell cursor = cell_of(e->cursor_pos, w), end = cell_of(e->line_length, w);
    move_between(cursor, end);
    for (int i = 0; i < rows; i++) echo_string("\033D");  // index: scrolls at the bottom
    for (int i = 0; i < rows; i++) echo_string("\033M");  // reverse index: back up
    move_between(end, {0, 0});
    echo_sequence(rows, 'L');
    echo_text(text, length);
    echo_char('\r');
    echo_sequence(1 + cursor.row, 'B');
    if (cursor.col > 0) echo_sequence(cursor.col, 'C');
    echo_flush();
}

// F1: the help file in an external viewer on a screen of its own, at the
// entry of the command under the cursor if there is one; then the
// calculator's screen, the cursor, the line and the raw keys come back.
static void show_help(LineEdit *e) {
    if (!terminal_keys_active()) return;  // no terminal to lend
    std::string help_file = find_help_file();
    if (help_file.empty()) {
        note_above_line(e, message_text(msg_help_file_missing));
        return;
    }
    std::vector<std::vector<std::string>> viewers = help_viewers(help_file, edit_command_at_cursor(e));
    if (viewers.empty()) return;
    save_cursor_position();
    screen_save();
    cursor_shape_to_default();
    terminal_end_keys();
    terminal_lend(1);
    (void)run_and_wait(viewers);
    terminal_lend(0);
    int raw = terminal_begin_keys();
    screen_restore();
    restore_cursor_position();
    if (raw) cursor_shape_to_ours();
    // A window resized while the viewer had it: the line is drawn again at
    // the new width, as after a resize while editing.
    int width = width_now();
    if (width > 0 && width != editor.width) {
        edit_resized(e, width, terminal_rewraps_on_resize());
    } else if (raw && last_run_was_stopped()) {
        // The shell wrote below the line while the viewer was stopped: the
        // line again from its first row, and nothing under it.
        int row = cell_of(e->cursor_pos, drawing_width()).row;
        if (row > 0) echo_sequence(row, 'A');
        echo_string("\r\x1b[J");
        redraw_line(e);
        echo_flush();
    }
}

// Ctrl-Z: the job stops as at the shell, on a new row below the line; after
// fg the terminal sends key_redraw and the line is drawn again as it was.
static void suspend_editing(const LineEdit *e) {
    if (!signal_suspend_possible()) return;  // no job control: Ctrl-Z does nothing, as at the shell
    int w = drawing_width();
    if (!fits_in_row(e->line_length)) move_between(cell_of(e->cursor_pos, w), cell_of(e->line_length, w));
    if (!fits_in_row(e->line_length) && cell_of(e->line_length, w).col == 0)
        echo_char('\r');  // on a fresh row already
    else
        echo_char('\n');
    echo_flush();
    signal_suspend();
}

void edit_start(LineEdit *e, char *line, int size) {
    e->line = line;
    e->size = (uint16_t)(size > 255 ? 255 : size);
    e->line_length = 0;
    e->cursor_pos = 0;
    e->browse_index = (uint16_t)((editor.history_index + 1) % history_slots);
    e->tab_pending = false;
    editor.history[e->browse_index][0] = '\0';
    editor.history[(e->browse_index + 1) % history_slots][0] = '\0';
}

void edit_resized(LineEdit *e, int new_width, int rewrapped) {
    if (new_width <= 0 || new_width == editor.width) return;
    int old_width = drawing_width();
    editor.width = new_width;
    // The row of the cursor among the line's rows, before the prompt is reached again.
    int row = cell_of(e->cursor_pos, rewrapped ? drawing_width() : old_width).row;
    if (row > 0) echo_sequence(row, 'A');
    echo_string("\r\x1b[J");  // the rows of the line as drawn at the old width
    redraw_line(e);
    echo_flush();
}

// The actions of the editing keys; each returns 1 when it submitted the line.
static int key_redraw_line(LineEdit *e) {
    int width = width_now();  // the window may have been resized during the stop
    if (width > 0) editor.width = width;
    redraw_line(e);
    return 0;
}
static int key_help(LineEdit *e) {
    show_help(e);
    editor.key_drew_all = true;  // the line is as it was; the note's way back stands
    return 0;
}
static int key_submit(LineEdit *e) {
    submit_line(e);
    return 1;
}
static int key_delete_here(LineEdit *e) {
    if (e->cursor_pos < e->line_length) delete_at_cursor(e);
    return 0;
}
static int key_delete_before(LineEdit *e) {
    if (cursor_left(e)) delete_at_cursor(e);
    return 0;
}
static int key_erase(LineEdit *e) {
    erase_line(e);
    return 0;
}
static int key_toggle_insert(LineEdit *) {
    toggle_insert();
    return 0;
}
static int key_to_start(LineEdit *e) {
    cursor_home(e);
    return 0;
}
static int key_to_end(LineEdit *e) {
    cursor_end(e);
    return 0;
}
static int key_history_back(LineEdit *e) {
    history_step(e, history_slots - 1);
    return 0;
}
static int key_history_forward(LineEdit *e) {
    history_step(e, 1);
    return 0;
}
static int key_one_left(LineEdit *e) {
    (void)cursor_left(e);
    return 0;
}
static int key_one_right(LineEdit *e) {
    (void)cursor_right(e);
    return 0;
}
static int key_complete(LineEdit *e) {
    complete_word(e);
    return 0;
}

namespace {
struct KeyAction {
    uint16_t key;
    int (*action)(LineEdit *);
};
}  // namespace

static const KeyAction key_actions[] = {
    {key_f1, key_help},
    {key_redraw, key_redraw_line},
    {key_enter, key_submit},
    {key_delete, key_delete_here},
    {key_backspace, key_delete_before},
    {key_ctrl_x, key_erase},
    {key_insert, key_toggle_insert},
    {key_ctrl_a, key_toggle_insert},
    {key_home, key_to_start},
    {key_ctrl_b, key_to_start},
    {key_end, key_to_end},
    {key_ctrl_e, key_to_end},
    {key_ctrl_r, repeat_last_line},
    {key_up, key_history_back},
    {key_down, key_history_forward},
    {key_left, key_one_left},
    {key_right, key_one_right},
    {key_tab, key_complete},
};

int edit_key(LineEdit *e, int key) {
    if (key >= 0 && key == terminal_suspend_key()) {
        suspend_editing(e);
        return 0;
    }
    if (key == key_window_resized) {
        edit_resized(e, terminal_width(), terminal_rewraps_on_resize());
        return 0;
    }
    Shown old;
    std::memcpy(old.text, e->line, e->line_length);
    old.length = e->line_length;
    old.cursor = e->cursor_pos;
    editor.key_drew_all = editor.key_rang = false;
    if (key != key_tab) e->tab_pending = false;
    const KeyAction *action = nullptr;
    for (const KeyAction &k : key_actions)
        if (k.key == key) action = &k;
    int submitted = 0;
    if (action)
        submitted = action->action(e);
    else if (key >= 0x20 && key <= 0x7E)
        put_char(e, (char)key);
    // any other key has no action and no echo
    if (!editor.key_drew_all && !(fits_in_row(old.length) && fits_in_row(e->line_length))) {
        // The line spans rows: what the key changed is drawn by row and column
        // instead of the echo for a single row.
        editor.pending_echo.clear();
        draw_change(e, old, submitted ? e->line_length : e->cursor_pos);
        if (submitted && e->line_length > 0 && cell_of(e->line_length, drawing_width()).col == 0)
            echo_char('\r');  // the cursor is on a fresh row already
        else if (submitted)
            echo_char('\n');
        if (editor.key_rang) echo_char('\a');
    }
    echo_flush();
    return submitted;
}

int edit_line_with(char *line, int size, int (*next_key)()) {
    LineEdit edit;
    edit_start(&edit, line, size);
    for (;;) {
        int key = next_key();
        if (key < 0) {
            line[edit.line_length] = '\0';
            return 0;
        }
        if (edit_key(&edit, key)) return 1;
    }
}

int read_edit_key() {
    int key = read_key();
    if (key == key_rubout) return key_backspace;
    if (key == key_escape) return key_ctrl_x;
    // Enter typed ahead while a command ran arrives as a line feed: the
    // terminal was in its normal mode then, which turns CR into LF.
    if (key == key_line_feed) return key_enter;
    return key;
}

int edit_line(char *line, int size) {
    out_flush();
    if (!stdin_is_terminal) {
        // Piped: the line is echoed after the prompt as a terminal would show it.
        if (!read_piped_line(STDIN_FILENO, line, size)) return 0;
        out_text(line);
        out_char('\n');
        return 1;
    }
    // A terminal without raw input (TERM dumb or unset, settings unreadable)
    // echoes the line itself.
    if (!terminal_begin_keys()) return read_piped_line(STDIN_FILENO, line, size);
    editor.width = terminal_width();
    int got = edit_line_with(line, size, read_edit_key);
    terminal_end_keys();
    return got;
}
