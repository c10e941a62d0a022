#include "shell/script_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "arith/number.h"
#include "io/number_display.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "shell/command_line.h"
#include "shell/command_loop.h"
#include "shell/piped_input.h"

// Opens a file source for reading; -1 with a line on standard error. A named
// pipe is opened as `cat` opens it: the open waits for its writer, and its
// lines are read once. When only checking before the run, a named pipe is
// not opened at all (that would let its writer write into a pipe read by
// no one), only tested for read permission; the result is then 0 or -1.
static int open_source(const ScriptSource &source, bool check_only = false) {
    if (source.kind == ScriptSource::standard_input) return STDIN_FILENO;
    struct stat st;
    bool fifo = stat(source.text.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    int fd;
    if (fifo && check_only)
        fd = access(source.text.c_str(), R_OK) == 0 ? 0 : -1;
    else
        fd = open(source.text.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
    if (fd >= 0 && !fifo && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        std::fprintf(stderr, "numbra: %s: %s\n", source.text.c_str(), std::strerror(errno));
        return -1;
    }
    if (fifo) return fd;
    // Reads wait for data again (a device was opened without waiting).
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {
// How the run goes on after a line.
enum LineOutcome { line_clean, line_with_message, line_quit, line_fatal };
}  // namespace

// A line cut to what a line can hold would compute with other numbers than
// the script wrote, and nothing would show it: such a line is not run.
static LineOutcome run_one_line(const char *line, bool cut) {
    if (cut) {
        say(msg_line_too_long);
        return line_with_message;
    }
    int before = messages_printed;
    line_begin();
    int go_on = run_line(line);
    if (!line_end()) return line_fatal;
    if (!go_on) return line_quit;
    return messages_printed != before ? line_with_message : line_clean;
}

int run_script(const CommandLine &command_line) {
    std::vector<ScriptSource> sources = command_line.sources;
    if (sources.empty()) sources.push_back({ScriptSource::standard_input, "-"});
    // Every file must be readable before anything runs.
    for (const ScriptSource &source : sources) {
        if (source.kind != ScriptSource::file) continue;
        int fd = open_source(source, true);
        if (fd < 0) {
            std::fprintf(stderr, "Try 'numbra --help'.\n\n%s", usage_text);
            return 2;
        }
        if (fd > STDIN_FILENO) close(fd);
    }
    messages_to_stderr(true);
    RecordPlace place;
    place.session = command_line.has_session ? command_line.session.c_str() : nullptr;
    place.private_directory = true;
    if (!calculator_open(place)) return 1;

    int status = 0;
    bool stopped = false;           // QUIT, a fatal error, or --stop-on-error
    bool stopped_on_error = false;  // no result is printed then
    auto after_line = [&](LineOutcome o) {
        if (o == line_with_message || o == line_fatal) status = 1;
        if (o == line_fatal || (o == line_with_message && command_line.stop_on_error)) stopped_on_error = true;
        if (o == line_quit || stopped_on_error) stopped = true;
    };
    for (const ScriptSource &source : sources) {
        if (stopped) break;
        if (source.kind == ScriptSource::expression) {
            set_message_prefix("");
            char line[256];
            std::snprintf(line, sizeof line, "%.254s", source.text.c_str());
            bool cut = source.text.find_first_not_of(" \t", 254) != std::string::npos;
            after_line(run_one_line(line, cut));
            continue;
        }
        int fd = open_source(source);
        if (fd < 0) {
            status = 2;
            stopped = stopped_on_error = true;
            break;
        }
        piped_input_reset();
        // Lines of a named input are told by name and number ('-' for
        // standard input named so); plain -q input has no name.
        bool named = !command_line.sources.empty();
        char line[256];
        bool cut = false;
        for (long number = 1; !stopped && read_piped_line(fd, line, 255, &cut); number++) {
            std::string prefix = named ? source.text + ":" + std::to_string(number) + ": " : "";
            set_message_prefix(prefix.c_str());
            after_line(run_one_line(line, cut));
        }
        if (fd != STDIN_FILENO) close(fd);
    }
    set_message_prefix("");
    // The result: the top of the stack, unless the run stopped at an error.
    if (!stopped_on_error && stack_top >= 0) {
        work_from_stack(stack_top, 0);
        display_number_plain();
        out_char('\n');
    }
    out_flush();
    if (!console_check_output()) status = 1;
    if (calculator_close() != 0 && status == 0) status = 1;
    return status;
}
