// Fuzzes whole input lines through the command loop, so that every command
// and every error path can be reached. The record files live in a private
// temporary directory with a file size limit (a growing file then meets the
// disk-error path instead of filling the disk); each input starts from a
// freshly started calculator, and the work of a line is bounded by the
// interrupt work budget. Lines are filtered as piped input is; after each
// one the stored numbers within reach are checked. The process changes
// into its directory, so give libFuzzer absolute corpus and artifact paths.
#include <cassert>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "shell/command_loop.h"

static char private_directory[] = "/tmp/numbra-fuzz-XXXXXX";

static void remove_private_directory() { (void)rmdir(private_directory); }

static void enter_private_directory() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!mkdtemp(private_directory) || chdir(private_directory) != 0) std::abort();
    std::atexit(remove_private_directory);
    // A write past the limit then fails with EFBIG, which the record file
    // reports as a disk error, instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64u << 20, 64u << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A stored number is sound (arith/number.h: zero, or a sign, 1 to 1075
// digits and an exponent in range) and also has neither a leading nor a
// trailing zero digit.
[[maybe_unused]] static bool record_is_canonical(const uint8_t *r) {
    if (!record_is_sound(r)) return false;
    int16_t count = record_count(r);
    const uint8_t *d = r + record_digits_offset;
    return count == 0 || (d[0] != 0 && d[count - 1] != 0);
}

// The top of the stack and the registers the financial keys use.
static void check_records() {
    if (stack_top >= 0) assert(record_is_canonical(record_fetch(stack_file, stack_top)));
    for (int32_t k = 0; k < 10 && k < register_file->record_count; k++)
        assert(record_is_canonical(record_fetch(register_file, k)));
}

// The bytes the line editor would accept: printable ASCII and tab.
static bool accepted(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    enter_private_directory();
    static std::string sink;
    console_capture(&sink);
    if (!calculator_startup()) std::abort();
    std::string line;
    bool quit = false;
    for (size_t i = 0; i <= size && !quit; i++) {
        if (i == size || data[i] == '\n') {
            sink.clear();
            // About 20000 multiplications or divisions at 18 digits, a dozen at 1075.
            interrupt_work_budget = 20000 * 27 * 27;
            quit = !run_line(line.c_str());
            interrupt_work_budget = -1;
            assert(stack_top >= -1);
            assert(precision >= 3 && precision <= 1075);
            check_records();
            line.clear();
        } else if (accepted(data[i]) && line.size() < 254) {
            line += (char)data[i];
        }
    }
    (void)calculator_shutdown();
    return 0;
}
