// A long random session through the real program: tens of thousands of
// lines mixing numbers of every shape, every command, bad words, precision
// and display changes, register ranges and financial keys, with record
// files that meet a file size limit. The session must
// end normally with both record files deleted, nothing on standard error
// (where a sanitizer would report), and its memory must stay flat: the peak
// resident size at the end is compared with the one after the first tenth.
//
// The lines come from a seeded generator; the seed is printed and can be
// set with NUMBRA_SOAK_SEED to replay a session; NUMBRA_SOAK_DUMP=FILE
// writes the session's input to FILE. NUMBRA_LONG=ON runs ten times as many
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "support/e2e_support.h"

namespace {

// Words of every kind the generator mixes into a line.
struct SoakGenerator {
    std::mt19937_64 rng;
    explicit SoakGenerator(uint64_t seed) : rng(seed) {}

    int below(int n) { return (int)(rng() % (uint64_t)n); }
    bool chance(int percent) { return below(100) < percent; }
    template <size_t N>
    const char *pick(const char *const (&words)[N]) {
        return words[below((int)N)];
    }

    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += (char)('0' + below(10));
        return s;
    }

    std::string number() {
        std::string s;
        switch (below(8)) {
        case 0: s = std::to_string(below(10)); break;
        case 1: s = std::to_string(below(1000)); break;
        case 2: s = digits(1 + below(40)); break;
        case 3: s = digits(1 + below(6)) + "." + digits(1 + below(12)); break;
        case 4: s = "." + digits(1 + below(8)); break;
        case 5: s = digits(1 + below(4)) + "E" + (chance(50) ? "-" : "") + std::to_string(below(400)); break;
        case 6: {
            // Near and past the ends of the exponent range.
            static const char *const exponents[] = {"999999999",    "1000000000", "1000000001", "999999998",
                                                    "999999999999", "2147483647", "4294967296"};
            s = "1." + digits(1 + below(3)) + "E" + (chance(50) ? "-" : "") + pick(exponents);
            break;
        }
        default: s = digits(1 + below(3)) + "." + digits(below(6)); break;
        }
        if (chance(20)) s = (chance(50) ? "-" : "+") + s;
        if (chance(3)) s = "'" + s + "'";
        return s;
    }

    std::string bad_word() {
        static const char *const bad[] = {"1.2.3", "1E",     "E5X", "ABC",   "--3",    "1E+",   "..",   "1,000", "~",
                                          "'",     "\"open", "12A", "0X1F",  "1E5.5",  "-.",    "+.E",  "NaN",   "INF",
                                          "Q",     "QUITE",  "1E-", "PRECX", "~P~I~X", "'a b'", "\"\"", "1e1e1"};
        if (chance(10)) return std::string(255 + below(40), '7');  // cut to 254 characters
        return pick(bad);
    }

    // A register range aaa.bbbcc kept small, so that the stack and REG.VAR stay modest.
    std::string range() {
        int a = below(30), b = a + below(12), c = below(4);
        char s[32];
        std::snprintf(s, sizeof s, "%d.%03d%02d", a, b, c);
        return s;
    }

    std::string command() {
        static const char *const commands[] = {
            "+",    "-",    "*",    "/",    "^",    "%",    "ABS",   "SQRT", "SQR",   "\\",  "FACT", "INT",  "FRACT",
            "MOD",  "SIN",  "ASIN", "COS",  "ACOS", "TAN",  "ATAN",  "LOG",  "EXP10", "LN",  "EXPE", "PI",   "E",
            "CHS",  "SCI",  "FIX",  "PREC", "CLST", "CLRG", "CLS",   "STO",  "RCL",   "DUP", "DROP", "SWAP", "ROT",
            "OVER", "PICK", "ROLL", "CLRF", "N",    "I",    "PV",    "PMT",  "FV",    "CF",  "PF",   "CD",   "BE",
            "JDN",  "DOW",  "DATE", "HMS",  "HRS",  "VIEW", "SHOWS", "STOM", "RCLM"};
        std::string c = pick(commands);
        if (chance(10))
            for (char &ch : c) ch = (char)std::tolower((unsigned char)ch);
        return c;
    }

    // A setting with the number it takes.
    std::string setting() {
        switch (below(9)) {
        case 0:
        case 1: return std::to_string(3 + below(30)) + " PREC";
        case 2: return std::to_string(30 + below(90)) + " PREC";
        case 3: return chance(20) ? std::to_string(200 + below(900)) + " PREC 18 PREC" : "18 PREC";
        case 4: return std::to_string(below(20)) + " FIX";
        case 5: return "SCI";
        case 6: return std::to_string(below(25)) + (chance(50) ? " STO" : " RCL");
        case 7: return range() + " " + (chance(40) ? "VIEW" : chance(50) ? "STOM" : "RCLM");
        default: return std::to_string(1 + below(5)) + (chance(50) ? " PICK" : " ROLL");
        }
    }

    std::string word() {
        int k = below(100);
        if (k < 40) return number();
        if (k < 80) return command();
        if (k < 92) return setting();
        if (k < 96) return bad_word();
        static const char *const dates[] = {"2024.0229 JDN", "1582.1015 DOW",      "2451545 DATE",  "12.3045 HRS",
                                            "3.75 HMS",      "1900.0301 JDN DATE", "-4712.0101 JDN"};
        return pick(dates);
    }

    std::string line() {
        if (chance(2)) return "CLST";  // keeps the stack from growing for ever
        std::string s;
        int words = 1 + below(8);
        for (int i = 0; i < words; i++) {
            if (i) s += chance(90) ? " " : chance(50) ? "\t" : "";
            s += word();
        }
        return s.size() > 254 ? s.substr(0, 254) : s;
    }
};

// A line whose output tells that everything before it has run.
const char mark_line[] = "CLST 18 PREC 2 FIX 987654.32\n";
const char mark_text[] = "    987,654.32\n1> ";

long memory_kb(int pid, const char *field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

long now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec;
}

// Writes input to the running calculator while reading its output (kept
// only as a short tail), until all is written and `until` has appeared.
bool feed(RunningNumbra &p, const std::string &input, const std::string &until, std::string &err, long deadline) {
    size_t written = 0;
    std::string tail;
    for (;;) {
        if (written == input.size() && tail.find(until) != std::string::npos) return true;
        if (now_s() > deadline) return false;
        struct pollfd fds[3] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}, {p.in, POLLOUT, 0}};
        int n = written < input.size() ? 3 : 2;
        if (poll(fds, n, 1000) < 0 && errno != EINTR) return false;
        char buf[65536];
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t r = read(p.out, buf, sizeof buf);
            if (r <= 0) return false;
            tail.append(buf, (size_t)r);
            if (tail.size() > 8192) tail.erase(0, tail.size() - 4096);
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            ssize_t r = read(p.err, buf, sizeof buf);
            if (r > 0) err.append(buf, (size_t)r);
        }
        if (n == 3 && (fds[2].revents & POLLOUT)) {
            ssize_t w = write(p.in, input.data() + written, std::min<size_t>(input.size() - written, 4096));
            if (w < 0 && errno != EAGAIN) return false;
            if (w > 0) written += (size_t)w;
        }
    }
}

bool binary_has_sanitizer() {
    std::ifstream in(NUMBRA_BINARY, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str().find("__asan_init") != std::string::npos;
}

TEST(Soak, LongRandomSessionEndsCleanlyWithFlatMemory) {
    const char *seed_text = std::getenv("NUMBRA_SOAK_SEED");
    uint64_t seed = seed_text ? std::strtoull(seed_text, nullptr, 10) : 20261222;
    const char *long_run = std::getenv("NUMBRA_LONG");
    bool long_session = long_run && std::string(long_run) == "ON";
    int lines = long_session ? 200000 : 20000;
    std::cout << "soak: seed " << seed << " (NUMBRA_SOAK_SEED), " << lines << " lines" << std::endl;
    RecordProperty("seed", std::to_string(seed));

    SoakGenerator gen(seed);
    std::string dir = new_temp_dir();
    ASSERT_FALSE(dir.empty());
    // Random register numbers reach far: a 4 MB file size limit keeps each
    // record file below four thousand records, and growth past it meets the
    // disk-error path.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct rlimit small = limit;
    small.rlim_cur = 4u << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RunningNumbra p = start_numbra(dir);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_GT(p.pid, 0);
    std::string err;
    long deadline = now_s() + (long_session ? 1500 : 150);

    // The first tenth, then the peak resident size; the rest, then again.
    long start_peak = -1, start_rss = -1;
    for (int part = 0; part < 2; part++) {
        std::string input;
        int count = part == 0 ? lines / 10 : lines - lines / 10;
        for (int i = 0; i < count; i++) input += gen.line() + "\n";
        input += mark_line;
        if (const char *dump = std::getenv("NUMBRA_SOAK_DUMP"))  // the session's input, for replaying it
            std::ofstream(dump, part == 0 ? std::ios::trunc : std::ios::app) << input;
        ASSERT_TRUE(feed(p, input, mark_text, err, deadline)) << "part " << part << " did not finish; seed " << seed;
        if (part == 0) {
            start_peak = memory_kb(p.pid, "VmHWM:");
            start_rss = memory_kb(p.pid, "VmRSS:");
        }
    }
    long end_peak = memory_kb(p.pid, "VmHWM:"), end_rss = memory_kb(p.pid, "VmRSS:");
    std::cout << "soak: peak resident " << start_peak << " kB after " << lines / 10 << " lines, " << end_peak
              << " kB after " << lines << " (resident now " << start_rss << " -> " << end_rss << " kB)" << std::endl;
    RecordProperty("peak_kb_start", std::to_string(start_peak));
    RecordProperty("peak_kb_end", std::to_string(end_peak));

    send_input(p, "QUIT\n");
    std::string rest;
    int status = finish_numbra(p, &rest, 30000);
    err += rest;
    EXPECT_EQ(status, 0) << "seed " << seed;
    EXPECT_EQ(err, "") << "seed " << seed;
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir + "/REG.VAR"));
    remove_temp_dir(dir);
    // The record caches are the only lasting allocation: nothing grows with
    // the session. (A sanitizer's quarantine of freed blocks does grow.)
    if (!binary_has_sanitizer()) {
        EXPECT_LE(end_peak, start_peak + 2048) << "seed " << seed;
    }
}

}  // namespace
