#include "shell/line_editor.h"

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

int16_t insert_mode = 0;
char history[history_slots][256];
uint16_t history_index = 0;

static std::string pending_echo;
static char edit_prompt[32] = "";

void echo_char(char c) {
    pending_echo += c;
    if (c == '\n') pending_echo += '\r';
}

void echo_string(const char *text) {
    for (; *text; text++) echo_char(*text);
}

static void echo_flush() {
    if (pending_echo.empty()) return;
    out_write_now(pending_echo.data(), pending_echo.size());
    pending_echo.clear();
}

static void echo_backspaces(int count) {
    for (int i = 0; i < count; i++) echo_char('\b');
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
    insert_mode = (int16_t)(1 - insert_mode);
    if (insert_mode)
        set_cursor_shape(4, 7);  // a half block
    else
        set_cursor_shape(6, 7);  // an underline
}

static void put_char(LineEdit *e, char c) {
    if (e->line_length >= e->size - 1) return;
    if (insert_mode) {
        std::memmove(e->line + e->cursor_pos + 1, e->line + e->cursor_pos,
                     e->line_length - e->cursor_pos);
        e->line[e->cursor_pos] = c;
        for (int i = e->cursor_pos; i <= e->line_length; i++) echo_char(e->line[i]);
        echo_backspaces(e->line_length - e->cursor_pos);
        e->line_length++;
    } else {
        e->line[e->cursor_pos] = c;
        echo_char(c);
        if (e->cursor_pos == e->line_length) e->line_length++;
    }
    e->cursor_pos++;
}

// Puts a history line into the (empty) line and shows it, cursor at its end.
static void show_history_line(LineEdit *e, int slot) {
    size_t length = strnlen(history[slot], e->size - 1);
    std::memcpy(e->line, history[slot], length);
    e->line[length] = '\0';
    echo_string(e->line);
    e->line_length = e->cursor_pos = (uint16_t)length;
}

// Up (11 slots on, one back around the ring) or Down (1 slot on). The typed line is
// lost either way; the walk stops at the empty slots on both ends.
static void history_step(LineEdit *e, int step) {
    erase_line(e);
    int next = (e->browse_index + step) % history_slots;
    if (history[e->browse_index][0] != '\0' || history[next][0] != '\0') {
        e->browse_index = (uint16_t)next;
        show_history_line(e, next);
    }
}

static void submit_line(LineEdit *e) {
    e->line[e->line_length] = '\0';
    echo_char('\n');
    if (e->line_length > 0 && std::strcmp(e->line, history[history_index]) != 0) {
        history_index = (uint16_t)((history_index + 1) % history_slots);
        std::strcpy(history[history_index], e->line);
    }
}

// Ctrl-R: the newest history line is entered again at once.
static int repeat_last_line(LineEdit *e) {
    erase_line(e);
    show_history_line(e, history_index);
    if (e->line_length == 0) return 0;
    submit_line(e);
    return 1;
}

// F1: the help file in an external viewer on a screen of its own; then the
// calculator's screen, the cursor, the line and the raw keys come back.
static void show_help() {
    if (!terminal_keys_active()) return;  // no terminal to lend
    std::string help_file = find_help_file();
    if (help_file.empty()) {
        show_note_above_line(message_text(msg_help_file_missing));
        return;
    }
    std::vector<std::vector<std::string>> viewers = help_viewers(help_file);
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
}

void edit_set_prompt(const char *prompt) {
    std::strncpy(edit_prompt, prompt, sizeof edit_prompt - 1);
    edit_prompt[sizeof edit_prompt - 1] = '\0';
}

void redraw_line(LineEdit *e) {
    echo_char('\r');
    echo_string(edit_prompt);
    for (uint16_t i = 0; i < e->line_length; i++) echo_char(e->line[i]);
    echo_string("\x1b[K");  // whatever was left on the row after the line
    echo_backspaces(e->line_length - e->cursor_pos);
}

// Ctrl-Z: the job stops as at the shell, on a new row; after fg the
// terminal sends key_redraw and the line is drawn again as it was.
static void suspend_editing() {
    echo_char('\n');
    echo_flush();
    signal_suspend();
}

void edit_start(LineEdit *e, char *line, int size) {
    e->line = line;
    e->size = (uint16_t)(size > 255 ? 255 : size);
    e->line_length = 0;
    e->cursor_pos = 0;
    e->browse_index = (uint16_t)((history_index + 1) % history_slots);
    history[e->browse_index][0] = '\0';
    history[(e->browse_index + 1) % history_slots][0] = '\0';
}

// The actions of the editing keys; each returns 1 when it submitted the line.
static int key_redraw_line(LineEdit *e) {
    redraw_line(e);
    return 0;
}
static int key_help(LineEdit *) {
    show_help();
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
};

static int act_on_key(LineEdit *e, int key) {
    if (key == terminal_suspend_key()) {
        suspend_editing();
        return 0;
    }
    for (const KeyAction &k : key_actions)
        if (k.key == key) return k.action(e);
    if (key >= 0x20 && key <= 0x7E) put_char(e, (char)key);
    return 0;  // any other key has no action and no echo
}

int edit_key(LineEdit *e, int key) {
    int submitted = act_on_key(e, key);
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
    int got = edit_line_with(line, size, read_edit_key);
    terminal_end_keys();
    return got;
}
