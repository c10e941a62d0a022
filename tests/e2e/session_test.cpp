// Named sessions: the stack, the registers and the settings kept between
// runs, saved after every line so that kill -9 between lines or in the middle
// of one, or a file size limit reached in the middle of a line, leaves the
// state after the last finished line; damaged files refused and left as they
// are; hostile names refused; one numbra per session; listing and deleting.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/e2e_support.h"

namespace {

long file_size(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        state_ = dir_ + "/state";
        setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }
    void TearDown() override { remove_temp_dir(dir_); }

    std::string folder(const std::string &name) { return state_ + "/numbra/sessions/" + name; }

    // Runs -s name with the given -e lines.
    RunResult run(const std::string &name, const std::vector<std::string> &lines,
                  const std::vector<std::string> &extra = {}) {
        std::vector<std::string> args = {"-s", name};
        for (const std::string &l : lines) args.insert(args.end(), {"-e", l});
        args.insert(args.end(), extra.begin(), extra.end());
        return run_numbra("", args);
    }
    // The stack listing of the session (SHOWS), which also proves it opens.
    std::string stack_of(const std::string &name) {
        RunResult r = run(name, {"SHOWS"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // What a fresh calculator lists for the same stack.
    std::string listing(const std::string &line) { return run_numbra("", {"-e", line + " SHOWS"}).out; }

    // Waits until the session's journal holds entries (the line has started
    // to change the record files).
    bool journal_in_use(const std::string &name) {
        for (int i = 0; i < 1000; i++) {
            if (file_size(folder(name) + "/journal") > 8) return true;
            usleep(10000);
        }
        return false;
    }

    std::string dir_, state_;
};

std::string numbers(int from, int to) {
    std::string line;
    for (int i = from; i <= to; i++) line += std::to_string(i) + " ";
    return line;
}

}  // namespace

TEST_F(Session, KeepsStackRegistersAndSettings) {
    RunResult r = run("work", {"40 PREC SCI 2 SQRT", "7 5 STO 12 CF 3 PF CD BE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "** CE **\n** CB **\n1.414213562373095048801688724209698078569e0\n");
    EXPECT_FALSE(r.files_left);
    r = run("work", {"5 RCL +"});
    EXPECT_EQ(r.out, "8.414213562373095048801688724209698078569e0\n");
    // The financial modes and frequencies came back (CD and BE toggled once).
    r = run("work", {"DROP CD"});
    EXPECT_EQ(r.out, "** DB **\n");
    r = run("work", {"BE 3 FIX 3 2 /"});
    EXPECT_EQ(r.out, "** DE **\n1.500\n");
    std::string settings = read_file(folder("work") + "/settings");
    EXPECT_NE(settings.find("precision 40\n"), std::string::npos);
    EXPECT_NE(settings.find("CF 12\n"), std::string::npos);
    EXPECT_NE(settings.find("PF 3\n"), std::string::npos);
    EXPECT_NE(settings.find("fix_decimals 3\n"), std::string::npos);
}

TEST_F(Session, DefaultPlaceIsUnderHome) {
    const char *old_home = getenv("HOME");
    std::string home = old_home ? old_home : "";
    setenv("HOME", dir_.c_str(), 1);
    for (const char *xdg : {"", "relative/path"}) {
        setenv("XDG_STATE_HOME", xdg, 1);
        EXPECT_EQ(run("h", {"7 8 *"}).status, 0) << xdg;
    }
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(run("h", {"+"}).out, "112.00\n");
    if (old_home)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_TRUE(path_exists(dir_ + "/.local/state/numbra/sessions/h/settings"));
    EXPECT_FALSE(path_exists(dir_ + "/relative"));
}

TEST_F(Session, FilesArePrivate) {
    ASSERT_EQ(run("p", {"1"}).status, 0);
    struct stat st;
    for (const std::string &d : {state_ + "/numbra", state_ + "/numbra/sessions", folder("p")}) {
        ASSERT_EQ(stat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    for (const char *f : {"STACK.VAR", "REG.VAR", "settings", "journal"}) {
        ASSERT_EQ(stat((folder("p") + "/" + f).c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

TEST_F(Session, InteractiveSessionAndPipedTranscript) {
    RunResult r = run_numbra("2 3\n", {"--session", "t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(transcript_of(r.out), "0> 2 3\n     3.00\n2> \n");
    r = run_numbra("+\n", {"--session=t"});
    const std::string banner_end = "QUIT or EXIT leaves.\n";
    EXPECT_EQ(r.out.substr(r.out.find(banner_end) + banner_end.size()), "     3.00\n2> +\n     5.00\n1> \n");
}

TEST_F(Session, SurvivesKillBetweenLines) {
    RunningNumbra p = start_numbra(dir_, {"-s", "k"});
    send_input(p, numbers(101, 130) + "\n");
    ASSERT_TRUE(wait_for_output(p, "30> ")) << p.output;
    send_input(p, "5 PREC SCI 77 3 STO\n");
    ASSERT_TRUE(wait_for_output(p, "1.3 e2\n30> ")) << p.output;
    kill(p.pid, SIGKILL);
    EXPECT_EQ(finish_numbra(p), 128 + SIGKILL);
    RunResult r = run("k", {"3 RCL"});
    EXPECT_EQ(r.out, "7.7e1\n");
    EXPECT_EQ(stack_of("k"), listing("5 PREC SCI " + numbers(101, 130) + "77"));  // 3 RCL pushed 77
}

// kill -9 in the middle of a line that has already written changed records
// back (more than the ten that the cache holds): the next start finds the
// state after the line before.
TEST_F(Session, SurvivesKillInTheMiddleOfALine) {
    ASSERT_EQ(run("m", {numbers(101, 130) + "9 7 STO"}).status, 0);
    std::string before = read_file(folder("m") + "/STACK.VAR");
    RunningNumbra p = start_numbra(dir_, {"-s", "m"});
    // A binomial coefficient of a thousand million over half of it keeps
    // the line running for many seconds.
    std::string facts = "1000000000 500000000 COMB";
    send_input(p, "CLST " + numbers(1, 40) + "1 7 STO 30 PREC 1075 PREC " + facts + "\n");
    ASSERT_TRUE(journal_in_use("m"));
    // The line reaches the data file before it is cut short.
    bool changed = false;
    for (int i = 0; i < 1000 && !changed; i++) {
        changed = read_file(folder("m") + "/STACK.VAR") != before;
        if (!changed) usleep(10000);
    }
    EXPECT_TRUE(changed);
    kill(p.pid, SIGKILL);
    EXPECT_EQ(finish_numbra(p), 128 + SIGKILL);
    EXPECT_EQ(run("m", {""}).out, "130.00\n");
    EXPECT_EQ(read_file(folder("m") + "/STACK.VAR"), before);
    EXPECT_EQ(file_size(folder("m") + "/journal"), 8);
    EXPECT_EQ(stack_of("m"), listing(numbers(101, 130)));
    EXPECT_EQ(run("m", {"7 RCL"}).out, "9.00\n");
}

// A file size limit reached in the middle of a line: the disk error is
// reported, the line is undone, and the session (on disk and in the running
// program) is what it was after the line before.
TEST_F(Session, FileSizeLimitInTheMiddleOfALineKeepsTheLastGoodState) {
    ASSERT_EQ(run("f", {numbers(1, 20) + "SCI"}).status, 0);
    std::string settings_before = read_file(folder("f") + "/settings");
    // 51 entries do not fit in 40 kB; the old records and the settings do.
    RunningNumbra p = start_numbra(dir_, {"-s", "f", "-q"}, 40 * 1024);
    std::string dups;
    for (int i = 0; i < 50; i++) dups += "DUP ";
    send_input(p, "CLST FIX 1 " + dups + "\n");
    send_input(p, "7 +\n");
    std::string err;
    EXPECT_EQ(finish_numbra(p, &err), 1);
    EXPECT_NE(err.find("** Disk error on STACK.VAR: File too large **"), std::string::npos) << err;
    EXPECT_NE(err.find("** Line not saved; the session is as it was before it **"), std::string::npos) << err;
    // The next line ran on the state before the failed one.
    EXPECT_EQ(p.output, "2.7e1\n");
    EXPECT_EQ(read_file(folder("f") + "/settings"), settings_before);
    EXPECT_EQ(stack_of("f"), listing("SCI " + numbers(1, 20) + "7 +"));
}

TEST_F(Session, DamagedOrForeignFilesAreRefusedAndLeftAlone) {
    struct Damage {
        const char *name;
        const char *file;
        long offset;  // where to write the bytes; -1 appends
        std::string bytes;
    };
    const Damage damages[] = {
        {"record size", "STACK.VAR", 4, std::string("\x10\x00", 2)},
        {"fill byte", "REG.VAR", 6, "x"},
        {"length", "STACK.VAR", -1, "xyz"},
        {"settings", "settings", 0, "numbra session 9"},
        {"settings value", "settings", 17, "precision 9999\n"},
        {"journal", "journal", 0, "NOTAJRNL"},
    };
    for (const Damage &d : damages) {
        std::string name = std::string("d") + std::to_string(&d - damages);
        ASSERT_EQ(run(name, {"1 2 3 4 5 STO"}).status, 0);
        std::string path = folder(name) + "/" + d.file;
        {
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            if (d.offset < 0)
                f.seekp(0, std::ios::end);
            else
                f.seekp(d.offset);
            f.write(d.bytes.data(), (std::streamsize)d.bytes.size());
        }
        std::string files[4];
        const char *names[4] = {"STACK.VAR", "REG.VAR", "settings", "journal"};
        for (int i = 0; i < 4; i++) files[i] = read_file(folder(name) + "/" + names[i]);
        RunResult r = run(name, {"DROP 9"});
        EXPECT_EQ(r.status, 1) << d.name;
        EXPECT_EQ(r.out, "") << d.name;
        EXPECT_NE(r.err.find("session '" + name + "'"), std::string::npos) << d.name << ": " << r.err;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(read_file(folder(name) + "/" + names[i]), files[i]) << d.name << " " << names[i];
    }
}

TEST_F(Session, HostileNamesAreRefused) {
    for (const char *name : {"", "a/b", "..", "../x", ".hidden", "a..b", "/etc", "x\ny"}) {
        RunResult r = run_numbra("", {"-s", name, "-e", "1"});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_NE(r.err.find("not a session name"), std::string::npos) << name;
        EXPECT_EQ(run_numbra("", {"--delete-session", name}).status, 2) << name;
    }
    EXPECT_FALSE(path_exists(state_ + "/numbra/sessions"));
    EXPECT_FALSE(path_exists(state_ + "/x"));
}

TEST_F(Session, SecondNumbraOnTheSameSessionIsRefused) {
    RunningNumbra first = start_numbra(dir_, {"-s", "busy"});
    ASSERT_TRUE(wait_for_output(first, "0> "));
    RunResult second = run("busy", {"1"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("in use by another numbra"), std::string::npos) << second.err;
    EXPECT_EQ(run_numbra("", {"--delete-session", "busy"}).status, 1);
    send_input(first, "42\n");
    EXPECT_EQ(finish_numbra(first), 0);
    EXPECT_EQ(run("busy", {""}).out, "42.00\n");
}

TEST_F(Session, ListAndDelete) {
    RunResult r = run_numbra("", {"--sessions"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(run("beta", {"1 2 3"}).status, 0);
    ASSERT_EQ(run("alpha", {""}).status, 0);
    r = run_numbra("", {"--sessions"});
    EXPECT_EQ(r.status, 0);
    long beta = file_size(folder("beta") + "/STACK.VAR") + file_size(folder("beta") + "/REG.VAR") +
                file_size(folder("beta") + "/settings") + file_size(folder("beta") + "/journal");
    char expected[256];
    std::snprintf(expected, sizeof expected, "%-20s %10s %12s\n%-20s %10d %12ld\n%-20s %10d %12ld\n", "SESSION",
                  "DEPTH", "BYTES", "alpha", 0,
                  file_size(folder("alpha") + "/STACK.VAR") + file_size(folder("alpha") + "/REG.VAR") +
                      file_size(folder("alpha") + "/settings") + file_size(folder("alpha") + "/journal"),
                  "beta", 3, beta);
    EXPECT_EQ(r.out, expected);
    r = run_numbra("", {"--delete-session", "beta"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(path_exists(folder("beta")));
    EXPECT_TRUE(path_exists(folder("alpha")));
    r = run_numbra("", {"--delete-session", "beta"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no such session"), std::string::npos);
}

// --sessions and --delete-session do only that: with other arguments
// (lines, files, the other action) they are refused with status 2 and
// nothing is run, listed or deleted.
TEST_F(Session, ListAndDeleteTakeNoOtherArgument) {
    ASSERT_EQ(run("kept", {"1 2"}).status, 0);
    const std::vector<std::vector<std::string>> mixed = {
        {"-e", "3", "--sessions"},
        {"--sessions", "calc.nb"},
        {"--delete-session", "kept", "-e", "5"},
        {"-s", "kept", "--delete-session", "kept"},
        {"--sessions", "--delete-session", "kept"},
        {"--delete-session", "kept", "--sessions"},
    };
    for (const std::vector<std::string> &args : mixed) {
        RunResult r = run_numbra("", args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "") << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("takes no other argument"), std::string::npos) << r.err;
        EXPECT_TRUE(path_exists(folder("kept") + "/STACK.VAR"));
    }
    EXPECT_EQ(stack_of("kept"), listing("1 2"));
    EXPECT_EQ(run_numbra("", {"--delete-session=kept"}).status, 0);
    EXPECT_FALSE(path_exists(folder("kept")));
}
