#include "shell/line_editor.h"

#include <unistd.h>

#include "platform/console.h"
#include "shell/piped_input.h"

int edit_line(char *line, int size) {
    out_flush();
    if (!read_piped_line(STDIN_FILENO, line, size)) return 0;
    if (!stdin_is_terminal) {
        out_text(line);
        out_char('\n');
    }
    return 1;
}

void clear_screen() {
    if (!stdout_is_terminal) return;
    out_text("\x1b[H\x1b[2J");
}
