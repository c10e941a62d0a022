#include "shell/command_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "commands/undo_commands.h"
#include "io/number_display.h"
#include "io/number_entry.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/signals.h"
#include "shell/command_table.h"
#include "shell/history_file.h"
#include "shell/line_editor.h"
#include "shell/session.h"
#include "shell/tokenizer.h"

static const char whitespace[] = " \t";
static const char operators[] = "+-*/\\^%";
static const char quotes[] = "'\"";
static const char escape = '~';

int calculator_startup(const char *directory) {
    // Each run (and each test) starts from the start-up settings.
    settings = Settings{};
    (void)record_damage_take();
    set_signal_cleanup(record_files_remove_all_now);
    static std::string stack_path, register_path;  // named by the open files
    std::string prefix = directory ? std::string(directory) + "/" : "";
    stack_path = prefix + "STACK.VAR";
    register_path = prefix + "REG.VAR";
    if (!record_file_create(stack_path.c_str(), number_record_size, ' ')) return 0;
    if (!record_file_create(register_path.c_str(), number_record_size, ' ') ||
        !(stack_file = record_file_open(stack_path.c_str(), 10))) {
        record_files_remove_all_now();
        return 0;
    }
    if (!(register_file = record_file_open(register_path.c_str(), 10))) {
        (void)record_file_remove(stack_file);
        record_file_close(stack_file);
        stack_file = nullptr;
        record_files_remove_all_now();
        return 0;
    }
    // A register never stored reads as zero.
    record_store_zero(register_file->template_record);
    undo_start();
    return 1;
}

// The private folder of a run, for the signal handler too.
static char private_directory[4096];

static void remove_private_files_now() {
    record_files_remove_all_now();
    if (private_directory[0]) rmdir(private_directory);
}

int calculator_open(const RecordPlace &place) {
    if (place.session) return session_open(place.session);
    if (!place.private_directory) return calculator_startup();
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/numbra.XXXXXX";
    if (pattern.size() >= sizeof private_directory) pattern = "/tmp/numbra.XXXXXX";
    std::snprintf(private_directory, sizeof private_directory, "%s", pattern.c_str());
    if (!mkdtemp(private_directory)) {
        std::fprintf(stderr, "numbra: %s: cannot make a private folder: %s\n", pattern.c_str(), std::strerror(errno));
        private_directory[0] = '\0';
        return 0;
    }
    if (!calculator_startup(private_directory)) {
        rmdir(private_directory);
        private_directory[0] = '\0';
        return 0;
    }
    set_signal_cleanup(remove_private_files_now);
    return 1;
}

int calculator_close() {
    if (session_is_open()) {
        session_close();
        out_flush();
        return console_check_output() ? 0 : 1;
    }
    int status = calculator_shutdown();
    if (private_directory[0]) {
        if (rmdir(private_directory) != 0) status = 1;
        private_directory[0] = '\0';
    }
    return status;
}

int calculator_shutdown() {
    out_flush();
    undo_stop();
    int output_ok = console_check_output();
    (void)record_file_remove(stack_file);  // a failure is reported on standard error
    record_file_close(stack_file);
    int removed = record_file_remove(register_file);
    record_file_close(register_file);
    stack_file = register_file = nullptr;
    return removed && output_ok ? 0 : 1;
}

// Reports a record file access that failed during the last command.
static void check_record_files() {
    (void)record_file_check(stack_file);
    (void)record_file_check(register_file);
}

// Disk errors reported before the line in progress.
static int disk_errors_before_line = 0;

void line_begin() {
    disk_errors_before_line = record_disk_errors_reported;
    session_line_begin();
}

int line_end() {
    check_record_files();
    return session_line_end(record_disk_errors_reported != disk_errors_before_line);
}

// Runs one pass of a word: a command, or else a number. 0 when the rest of
// the line is to be dropped: the word was no number, or the command was
// interrupted.
static int run_word(const char *word) {
    if (word[0] == '\0') return 1;
    if (CommandHandler handler = find_command(word)) {
        Settings before = settings;
        progress_start(word);
        handler();
        progress_end();
        check_record_files();
        if (record_damage_take()) {
            // A damaged record: the command stored nothing and fails, the
            // rest of the line with it.
            settings = before;
            (void)interrupt_clear();
            return 0;
        }
        return !interrupt_clear();
    }
    number_entered = (int16_t)enter_number(word);
    check_record_files();
    return number_entered;
}

// What watches whole lines: each observer hears when a line begins and when
// it has ended (also when it ended early: a bad word, an interruption, QUIT).
struct LineObserver {
    void (*line_begin)();
    void (*line_end)();
};
static const LineObserver line_observers[] = {
    {undo_line_begin, undo_line_end},
};

// Tells the line observers of a line's beginning, and of its end when it
// goes out of scope.
struct ObservedLine {
    ObservedLine() {
        for (const LineObserver &o : line_observers) o.line_begin();
    }
    ~ObservedLine() {
        for (const LineObserver &o : line_observers) o.line_end();
    }
    ObservedLine(const ObservedLine &) = delete;
    ObservedLine &operator=(const ObservedLine &) = delete;
};

int run_line(const char *line) {
    ObservedLine observed;
    char word[256];
    char delimiter;
    uint16_t position = 0;
    (void)interrupt_clear();  // a request made while no command ran is stale
    while (next_word(fold_upper, word, 255, line, whitespace, operators, quotes, escape, &delimiter, &position) == 0) {
        const char first = (char)(word[0] & ~0x20);  // Q or E in either case, before comparing whole words
        if ((first == 'Q' || first == 'E') && (strcasecmp(word, "QUIT") == 0 || strcasecmp(word, "EXIT") == 0))
            return 0;
        if (!run_word(word)) return 1;  // the rest of the line is dropped
        if (delimiter != '\0' && char_index(delimiter, operators) >= 0) {
            const char op[2] = {delimiter, '\0'};
            if (!run_word(op)) return 1;
        }
    }
    return 1;
}

static void show_top() {
    if (stack_top >= 0) {
        work_from_stack(stack_top, 0);
        if (record_damage_take()) {
            check_record_files();  // the message instead of a number
            return;
        }
        out_text("    ");
        display_number();
    }
    out_char('\n');
}

static void print_banner() {
    out_text("numbra " NUMBRA_VERSION " - decimal RPN calculator, 3 to 1075 digits\n");
    out_text("F1 shows the help; QUIT or EXIT leaves.\n");
}

// Tab completes the names of the command table, whatever rows it has.
static void give_editor_the_command_names() {
    std::vector<std::string> names;
    for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
    names.push_back("QUIT");  // the words that leave, taken before the table
    names.push_back("EXIT");
    edit_set_command_names(names);
}

int run_calculator(const RecordPlace &place) {
    if (!calculator_open(place)) return 1;
    print_banner();
    give_editor_the_command_names();
    if (stdin_is_terminal) history_file_load();
    char line[256];
    int status = 0;
    for (;;) {
        show_top();
        char prompt[16];
        std::snprintf(prompt, sizeof prompt, "%i> ", (int)(stack_top + 1));
        out_text(prompt);
        edit_set_prompt(prompt);
        // Output that cannot be written (a full disk, a closed pipe) ends the
        // run as the end of input does.
        out_flush();
        if (!console_check_output()) break;
        if (!edit_line(line, 255)) {
            out_char('\n');  // the end of input acts as QUIT
            break;
        }
        line_begin();
        int go_on = run_line(line);
        int kept = line_end();
        // Recorded after it ran, so that a Ctrl-C typed as the line starts
        // reaches its command.
        if (stdin_is_terminal) history_file_append(line);
        if (!kept) {
            status = 1;
            break;
        }
        if (!go_on) break;
    }
    out_flush();
    int closed = calculator_close();
    return status ? status : closed;
}
