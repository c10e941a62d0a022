// Fuzzes the line editor: any series of keys, at any terminal width and with
// the window resized in between, keeps the line within its buffer and the
// cursor within the line, and whenever the width leaves room after the
// prompt the screen (a model of an xterm fed the echo) shows the prompt and
// the line held, with the cursor on its character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "shell/command_table.h"
#include "shell/line_editor.h"
#include "support/screen_model.h"

// Bytes 0x80 and up stand for the keys without a character; 0xFF resizes
// the window to the width in the next byte.
static const int special_keys[] = {key_f1,     key_home,   key_up,     key_left,   key_right, key_end,
                                   key_down,   key_insert, key_delete, key_tab,    key_enter, key_backspace,
                                   key_ctrl_x, key_ctrl_r, key_ctrl_a, key_ctrl_b, key_ctrl_e};

static const char prompt[] = "12> ";

static int usable(int width) { return width > (int)sizeof prompt ? width : 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::vector<std::string> names;
    if (names.empty())
        for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
    if (size < 1) return 0;
    std::string echo;
    console_capture(&echo);
    editor = EditorState{};
    edit_set_command_names(names);
    edit_set_prompt(prompt);
    int width = data[0] % 120 + 1;
    editor.width = width;
    ScreenModel screen(60, width);  // a line of 254 at 6 columns takes 44 rows
    screen.feed(prompt);
    char line[256];
    LineEdit edit;
    edit_start(&edit, line, 255);
    for (size_t i = 1; i < size; i++) {
        int key = data[i] < 0x80 ? data[i] : special_keys[(data[i] - 0x80) % (sizeof special_keys / sizeof(int))];
        echo.clear();
        if (data[i] == 0xFF && i + 1 < size) {
            int new_width = data[++i] % 120 + 1;
            screen.feed(echo);
            screen.resize(new_width);
            edit_resized(&edit, new_width, 0);
            width = new_width;
        } else if (edit_key(&edit, key)) {
            echo += "\n";
            echo += prompt;
            edit_start(&edit, line, 255);
        }
        screen.feed(echo);
        if (edit.line_length > 254 || edit.cursor_pos > edit.line_length) std::abort();
        if (usable(width) && usable(editor.width)) {
            std::string differs = screen.mismatch(prompt, std::string(edit.line, edit.line_length), edit.cursor_pos);
            if (!differs.empty()) {
                std::fprintf(stderr, "screen differs: %s\n", differs.c_str());
                std::abort();
            }
        } else {
            break;  // drawn as on one row: the model's rows cannot follow
        }
    }
    console_capture(nullptr);
    return 0;
}
