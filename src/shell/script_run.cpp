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
#include "platform/settings.h"
#include "shell/command_loop.h"
#include "shell/piped_input.h"

// Opens a file source for reading; -1 with a line on standard error.
static int open_source(const ScriptSource &source) {
    if (source.kind == ScriptSource::standard_input) return STDIN_FILENO;
    int fd = open(source.text.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        std::fprintf(stderr, "numbra: %s: %s\n", source.text.c_str(), std::strerror(errno));
        return -1;
    }
    // Reads wait for data again (a FIFO was opened without waiting for a writer).
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {
// How the run goes on after a line.
enum LineOutcome { line_clean, line_with_message, line_quit, line_fatal };
}  // namespace

static LineOutcome run_one_line(const char *line) {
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
        int fd = open_source(source);
        if (fd < 0) return 2;
        close(fd);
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
            after_line(run_one_line(line));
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
        for (long number = 1; !stopped && read_piped_line(fd, line, 255); number++) {
            std::string prefix = named ? source.text + ":" + std::to_string(number) + ": " : "";
            set_message_prefix(prefix.c_str());
            after_line(run_one_line(line));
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
