// numbra as a process: arguments, banner, exit status, start-up failures,
// a second calculator in the same directory, links at the record files, and
// signals. Each test runs the real program in a temporary directory.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/e2e_support.h"

namespace {}  // namespace

TEST(Process, HelpAndVersion) {
    RunResult help = run_numbra("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: numbra"), std::string::npos);
    EXPECT_NE(help.out.find("STACK.VAR"), std::string::npos);
    EXPECT_NE(help.out.find("QUIT"), std::string::npos);
    EXPECT_FALSE(help.files_left);
    RunResult version = run_numbra("", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("numbra ", 0), 0u);
}

TEST(Process, UnknownArgumentIsRefused) {
    RunResult r = run_numbra("", {"-x"});
    // Status 2 sets a refused argument apart from the 0 of a normal end, and the empty standard
    // output below shows that the refusal comes before the banner and the first prompt.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown argument '-x'"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST(Process, BannerEmptyLineAndFirstPrompt) {
    RunResult r = run_numbra("2 3+\n");
    std::istringstream lines(r.out);
    std::string banner1, banner2, empty, prompt;
    std::getline(lines, banner1);
    std::getline(lines, banner2);
    std::getline(lines, empty);
    std::getline(lines, prompt);
    // rfind with position 0 can match only at the very start, so a result of 0 means the line
    // begins with the text.
    EXPECT_EQ(banner1.rfind("numbra ", 0), 0u);
    EXPECT_NE(banner2.find("F1"), std::string::npos);
    EXPECT_NE(banner2.find("QUIT"), std::string::npos);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(prompt, "0> 2 3+");
    // The expected transcript begins at the first prompt, without the banner. "3+" needs no space:
    // the number ends where the operator begins, giving 2 + 3 = 5.
    EXPECT_EQ(transcript_of(r.out), "0> 2 3+\n     5.00\n1> \n");
}

TEST(Process, EndOfInputAndQuitDeleteTheFilesWithStatusZero) {
    // The last two inputs are the edge cases: no input at all, and a final line that ends without
    // a newline.
    for (const char *input : {"1 2\n", "1 2 QUIT\n", "exit\n", "", "5"}) {
        RunResult r = run_numbra(input);
        EXPECT_EQ(r.status, 0) << input;
        EXPECT_FALSE(r.files_left) << input;
    }
}

TEST(Process, PipedLinesDropTheCarriageReturnOfALineEnd) {
    // The second line ends in a carriage return with no newline after it, and that one is dropped
    // too. The tab stays in the echo and separates words: 2 + 3 leaves 5 above the 1, hence the
    // prompt 2>.
    std::string input = std::string("1\r\n2 3\t+\r");
    RunResult r = run_numbra(input);
    EXPECT_EQ(transcript_of(r.out), "0> 1\n     1.00\n1> 2 3\t+\n     5.00\n2> \n");
}

// A byte outside printable ASCII (tab apart) never vanishes from a piped
// line: the echo shows it as ?, and its word fails there as a bad number
// does, the rest of the line dropped. A Unicode minus before 5 and a times
// sign between 2 and 3 would otherwise leave 5 and 23.
TEST(Process, PipedBytesOutsidePrintableAsciiFailTheirWord) {
    // In an error line the marker stands right after the first character that was refused.
    const std::string marker = "\xe2\x97\x84";
    struct Case {
        std::string input, transcript;
    };
    const std::string minus = "\xe2\x88\x92", times = "\xc3\x97";
    // Words before the bad one keep their effect: in the second case 7 stays on the stack and +
    // never runs. With nothing on the stack, an empty line stands where the top value would be.
    // The case with a NUL passes its length, 7, because a string built from the bare literal would
    // end at the NUL. "\xff" is kept apart from "DUP" because D is a hex digit and would be read
    // as part of the escape.
    const Case cases[] = {
        {minus + "5 2" + times + "3\n", "0> ???5 2??3\nerror: ?" + marker + "??5\n\n0> \n"},
        {"7 2" + times + "3 +\n", "0> 7 2??3 +\nerror: 2?" + marker + "?3\n     7.00\n1> \n"},
        {"2\x01\x7f\x80 3\t+\n", "0> 2??? 3\t+\nerror: 2?" + marker + "??\n\n0> \n"},
        {"1 2\r3 +\n", "0> 1 2?3 +\nerror: 2?" + marker + "3\n     1.00\n1> \n"},  // a CR inside the line
        {std::string("4 '5\0'\n", 7), "0> 4 '5?'\nerror: 5?" + marker + "\n     4.00\n1> \n"},
        {std::string("\xff") + "DUP 1\n2\n", "0> ?DUP 1\nerror: ?" + marker + "DUP\n\n0> 2\n     2.00\n1> \n"},
    };
    for (const Case &c : cases) {
        RunResult r = run_numbra(c.input);
        EXPECT_EQ(transcript_of(r.out), c.transcript) << c.input;
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Process, LongPipedLineIsCutTo254Characters) {
    // 250 spaces and 8 digits make 258 characters, so the cut leaves 1234. The lost 5678 does not
    // come back as a line of its own.
    std::string line = std::string(250, ' ') + "12345678";
    RunResult r = run_numbra(line + "\n");
    EXPECT_EQ(transcript_of(r.out), "0> " + std::string(250, ' ') + "1234\n     1,234.00\n1> \n");
}

TEST(Process, RecordFileThatCannotBeCreatedStopsStartUp) {
    std::string dir = new_temp_dir();
    ASSERT_EQ(mkdir((dir + "/REG.VAR").c_str(), 0755), 0);  // a directory where the file must go
    RunningNumbra p = start_numbra(dir);
    std::string err;
    int status = finish_numbra(p, &err);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("REG.VAR"), std::string::npos) << err;
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));  // what was created is removed
    EXPECT_EQ(p.output, "");
    remove_temp_dir(dir);
}

TEST(Process, SymbolicLinkAtARecordFileIsRefused) {
    std::string dir = new_temp_dir();
    std::string victim = dir + "/precious.txt";
    { std::ofstream(victim) << "keep me\n"; }
    // The target is relative to the link's own directory, so a program that followed the link
    // would reach the victim file.
    ASSERT_EQ(symlink("precious.txt", (dir + "/STACK.VAR").c_str()), 0);
    RunningNumbra p = start_numbra(dir);
    std::string err;
    int status = finish_numbra(p, &err);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
    EXPECT_EQ(read_file(victim), "keep me\n");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    EXPECT_EQ(lstat((dir + "/STACK.VAR").c_str(), &st), 0);  // the link itself is left alone
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    remove_temp_dir(dir);
}

TEST(Process, SecondCalculatorInTheSameDirectoryIsRefused) {
    std::string dir = new_temp_dir();
    RunningNumbra first = start_numbra(dir);
    send_input(first, "42 43\n");
    // The prompt 2> shows that the first program is up and holds both numbers. Without this wait
    // the second one could get to the record files first.
    ASSERT_TRUE(wait_for_output(first, "2> "));
    std::string stack_before = read_file(dir + "/STACK.VAR");

    RunningNumbra second = start_numbra(dir);
    std::string err;
    int status = finish_numbra(second, &err);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("in use by another numbra"), std::string::npos) << err;
    // The bytes must match exactly: a refused start may neither empty nor rewrite the other
    // program's stack.
    EXPECT_EQ(read_file(dir + "/STACK.VAR"), stack_before);

    send_input(first, "+\n");
    ASSERT_TRUE(wait_for_output(first, "     85.00\n1> "));
    EXPECT_EQ(finish_numbra(first), 0);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir + "/REG.VAR"));
    remove_temp_dir(dir);
}

TEST(Process, FatalSignalsDeleteTheFiles) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
        std::string dir = new_temp_dir();
        RunningNumbra p = start_numbra(dir);
        send_input(p, "1 2 3\n");
        ASSERT_TRUE(wait_for_output(p, "3> "));
        // Without this check, the tests for deleted files below would also pass if the files had
        // never been created.
        ASSERT_TRUE(path_exists(dir + "/STACK.VAR"));
        kill(p.pid, sig);
        // The expected status is 128 plus the signal number, for example 128 + 15 = 143 for
        // SIGTERM.
        EXPECT_EQ(finish_numbra(p), 128 + sig) << sig;
        EXPECT_FALSE(path_exists(dir + "/STACK.VAR")) << sig;
        EXPECT_FALSE(path_exists(dir + "/REG.VAR")) << sig;
        remove_temp_dir(dir);
    }
}

TEST(Process, StaleRecordFilesAreReplaced) {
    std::string dir = new_temp_dir();
    { std::ofstream(dir + "/STACK.VAR") << "left by a crash"; }
    RunningNumbra p = start_numbra(dir);
    send_input(p, "7\n");
    ASSERT_TRUE(wait_for_output(p, "1> "));
    std::string stack = read_file(dir + "/STACK.VAR");
    // With one number on the stack the file is exactly 7 + 1083 = 1090 bytes. Had the 15 stale
    // bytes been kept in front, it would be 1105.
    EXPECT_EQ(stack.size(), 7u + 1083u);
    EXPECT_EQ(finish_numbra(p), 0);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    remove_temp_dir(dir);
}
