// numbra inside shell scripts: -e LINE and FILE arguments in order, -q for
// piped input, the plain result on standard output (read back by Python's
// decimal module at full precision), messages on standard error with the
// file and line, the exit statuses, and record files kept out of the
// current folder.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/e2e_support.h"

namespace {

class Script : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { remove_temp_dir(dir_); }

    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // Runs a shell command in the test folder: what it writes to standard
    // output and standard error (unless it redirects them itself).
    std::string shell(const std::string &command, int *status) {
        return output_of("cd '" + dir_ + "' && { " + command + "; }", status);
    }
    std::string bin() { return std::string("'") + NUMBRA_BINARY + "'"; }

    std::string dir_;
};

struct PlainCase {
    const char *line;
    const char *expected;  // standard output, without the newline
};

}  // namespace

// The plain form: the digits the display mode shows, '-' only for a
// negative number, a 0 before the point, no separators, e-5 exponents.
TEST_F(Script, PrintsTheTopOfTheStackInPlainForm) {
    const PlainCase cases[] = {
        {"40 PREC SCI 2 SQRT", "1.414213562373095048801688724209698078569e0"},
        {"2 SQRT", "1.41"},
        {"1234567.891 CHS", "-1234567.89"},
        {"0.5", "0.50"},
        {"0.004 CHS", "0.00"},
        {"0.005 CHS", "-0.01"},
        {"0 FIX 2.5", "3"},
        {"0 FIX 1234.4 CHS", "-1234"},
        {"5 FIX 1 3 /", "0.33333"},
        {"SCI 5", "5.0e0"},
        {"SCI 0.00000015 CHS", "-1.5e-7"},
        {"SCI 1 3 /", "3.33333333333333333e-1"},
        {"SCI 0", "0.0e-1"},
        {"1e1080", "1.0e1080"},
        {"1e-1061", "1.0e-1061"},
        {"1e-1060", "0.00"},
        {"1e25", "10000000000000000000000000.00"},
    };
    for (const PlainCase &c : cases) {
        RunResult r = run_numbra("", {"-e", c.line});
        EXPECT_EQ(r.status, 0) << c.line;
        EXPECT_EQ(r.out, std::string(c.expected) + "\n") << c.line;
        EXPECT_EQ(r.err, "") << c.line;
        EXPECT_FALSE(r.files_left) << c.line;
    }
}

TEST_F(Script, EmptyStackPrintsNothing) {
    RunResult r = run_numbra("", {"-e", "2 3 DROP DROP", "-e", ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// Every stored digit at the highest precision survives the trip through
// Python's Decimal, in scientific and in fixed notation.
TEST_F(Script, OutputReadsBackIntoPythonDecimalAtFullPrecision) {
    int status;
    std::string check =
        "python3 -c 'import sys\n"
        "from decimal import Decimal, getcontext\n"
        "getcontext().prec = 1100\n"
        "a = Decimal(sys.argv[1]); b = Decimal(sys.argv[2]); c = Decimal(sys.argv[3])\n"
        "assert a == Decimal(\"0.\" + \"3\" * 1075), a\n"
        "assert b == Decimal(\"-\" + \"1\" * 1075), b\n"
        "assert c == Decimal(\"142857.\" + \"142857\" * 4 + \"143\"), c\n"
        "print(\"ok\")' ";
    std::string out =
        shell(check + "\"$(" + bin() + " -e '1075 PREC SCI 1 3 /')\" \"$(" + bin() +
                  " -e '1075 PREC SCI 1 9 / CHS 1E1075 *')\" \"$(" + bin() + " -e '1075 PREC 1E6 7 / 27 FIX')\"",
              &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}

TEST_F(Script, LinesAndFilesRunInTheOrderGiven) {
    write("a.nb", "2\n3 +\n");
    write("-x", "10 *\n");
    int status;
    std::string out = shell(bin() + " -e 1 a.nb -e '5 -3 +' -- -x 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "20.00\n");  // 1, then 2 3 + gives 5, then 5 -3 + gives 2, times 10
    out = shell("printf '4\\n' | " + bin() + " -e 3 - -e '*' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "12.00\n");
}

TEST_F(Script, QuietPipedInputAndQuit) {
    RunResult r = run_numbra("2 3 *\nSCI\n", {"-q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "6.0e0\n");
    r = run_numbra("", {"-e", "7 QUIT 8", "-e", "9"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "7.00\n");
}

// Messages go to standard error, with the file name and line number of a
// file's line; a failed line makes the status 1, later lines still run.
TEST_F(Script, MessagesOnStandardErrorWithFileAndLine) {
    write("calc.nb", "1\n2\n0 /\n1x\n7\n");
    int status;
    std::string err = shell(bin() + " calc.nb 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "calc.nb:3: ** Divide by zero **\ncalc.nb:4: error: 1X\x11\n");
    std::string out = shell(bin() + " calc.nb 2>/dev/null", &status);
    EXPECT_EQ(out, "7.00\n");
    // Standard input named '-' is told by that name; plain -q input has none.
    RunResult r = run_numbra("2\n1 0 /\n", {"-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "-:2: ** Divide by zero **\n");
    r = run_numbra("1 0 /\n", {"-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "** Divide by zero **\n");
    EXPECT_EQ(r.out, "0.00\n");
    r = run_numbra("", {"-e", "-1 SQRT", "-e", "4 SQRT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "** Negative Argument **\n");
    EXPECT_EQ(r.out, "2.00\n");
}

TEST_F(Script, StopOnErrorRunsNoFurtherLineAndPrintsNoResult) {
    write("calc.nb", "1\n0 /\n5\n");
    int status;
    std::string all = shell(bin() + " --stop-on-error calc.nb -e 6 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(all, "calc.nb:2: ** Divide by zero **\n");
    RunResult r = run_numbra("", {"--stop-on-error", "-e", "2 3 +", "-e", "SQRT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2.24\n");
}

// A line longer than 254 characters is not cut silently (126 ones and 23,
// cut, would give 23 with status 0): it is refused, the others still run.
TEST_F(Script, OverlongLineIsRefusedNotCut) {
    std::string ones;
    for (int i = 0; i < 126; i++) ones += "1 ";
    const std::string overlong = ones + "23 + + +";  // 260 characters
    const std::string too_long = "** Line too long (over 254 characters); not run **\n";
    write("long.nb", "5\n" + overlong + "\n2 +\n");
    int status;
    std::string out = shell(bin() + " long.nb 2>err.txt", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "7.00\n");
    EXPECT_EQ(shell("cat err.txt", &status), "long.nb:2: " + too_long);
    RunResult r = run_numbra("", {"-e", "4", "-e", overlong});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, too_long);
    EXPECT_EQ(r.out, "4.00\n");
    r = run_numbra(overlong + "\n9\n", {"-q", "--stop-on-error"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Blanks beyond the limit lose nothing; 254 characters run whole.
    r = run_numbra("", {"-e", "1 2 +" + std::string(300, ' '), "-e", std::string(249, ' ') + "1 2 +"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "3.00\n");
}

// A named pipe is read as cat reads it, whether its writer opens it before
// numbra starts or after: the lines are run once, none is lost.
TEST_F(Script, NamedPipeIsReadWhicheverSideOpensFirst) {
    int status;
    shell("mkfifo lines", &status);
    ASSERT_EQ(status, 0);
    std::string out = shell("(printf '6 7 *\\n' > lines &) ; sleep 0.2; timeout 20 " + bin() + " lines", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "42.00\n");
    out = shell("(sleep 0.2; printf '6 7 *\\n' > lines) & timeout 20 " + bin() + " lines -e '1 +'; wait", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "43.00\n");
}

TEST_F(Script, BadOptionsAndUnreadableFilesExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"-x"}, {"-e"}, {"--session"}, {"--frobnicate"}, {"missing.nb"}, {"-e", "1", "."}, {"-s", "a/b"}};
    for (const auto &args : bad) {
        RunResult r = run_numbra("", args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err, "") << args[0];
        EXPECT_FALSE(r.files_left) << args[0];
    }
    // Each of them is followed by the usage text.
    for (const auto &args : {std::vector<std::string>{"--bogus"}, {"missing.nb"}, {"-s", "a/b", "-e", "1"}}) {
        RunResult u = run_numbra("", args);
        EXPECT_NE(u.err.find("Try 'numbra --help'.\n\nUsage: numbra"), std::string::npos) << args[0] << u.err;
    }
    RunResult r = run_numbra("", {"--bogus"});
    // An unreadable file stops the run before any line ran.
    r = run_numbra("", {"-e", "1 0 /", "nofile"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("Divide"), std::string::npos);
}

// Scripts run in parallel in one folder: each has its record files in a
// private folder, none in the current one, and none is left behind.
TEST_F(Script, ParallelScriptsInOneFolder) {
    std::string tmp = dir_ + "/tmp";
    int status;
    shell("mkdir tmp", &status);
    std::string command = "export TMPDIR='" + tmp + "'; for i in 1 2 3 4 5 6 7 8; do (" + bin() +
                          " -e \"$i 100 PREC 1000 FACT LN\" -e \"$i +\" > out.$i) & done; wait; "
                          "cat out.1 out.8; ls";
    std::string out = shell(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "5913.13\n5920.13\nout.1\nout.2\nout.3\nout.4\nout.5\nout.6\nout.7\nout.8\ntmp\n");
    EXPECT_EQ(shell("ls -A tmp", &status), "");
}

// A signal in the middle of a script removes its private folder too.
TEST_F(Script, SignalRemovesThePrivateFolder) {
    std::string tmp = dir_ + "/tmp";
    int status;
    shell("mkdir tmp", &status);
    const char *old = getenv("TMPDIR");
    std::string old_tmpdir = old ? old : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    // Many seconds of work: long enough to be caught running.
    std::string facts = "1075 PREC 1000000000 500000000 COMB";
    RunningNumbra p = start_numbra(dir_, {"-e", facts});
    if (old)
        setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    bool seen = false;
    for (int i = 0; i < 500 && !seen; i++) {
        seen = shell("ls tmp/*/REG.VAR 2>/dev/null", &status) != "";
        if (!seen) usleep(10000);
    }
    EXPECT_TRUE(seen);
    kill(p.pid, SIGTERM);
    EXPECT_EQ(finish_numbra(p), 128 + SIGTERM);
    EXPECT_EQ(shell("ls -A tmp", &status), "");
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
}
