// The home directory behind the default places of the history and the
// sessions: HOME when absolute, else the effective user's /etc/passwd entry,
// read by a small reader of the passwd format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "platform/home_folder.h"

namespace {

const std::string sample = std::string(NUMBRA_TEST_DATA) + "/passwd_sample.txt";

TEST(PasswdHome, FindsTheFirstEntryOfTheUid) {
    struct Case {
        uid_t uid;
        const char *home;
    };
    const Case cases[] = {
        {0, "/root"},
        {1, "/usr/sbin"},
        {1000, "/home/first"},       // the first of two entries wins
        {1600, "/home/with space"},  // spaces belong to the field
        {1700, "/home/noshell"},     // six fields are enough
        {1800, "/home/colons"},      // extra fields are ignored
        {1900, "/home/last"},        // last line without a newline
        {1200, ""},                  // too few fields
        {1300, ""},                  // empty home
        {1400, ""},                  // relative home
        {1500, ""},                  // "+1500" is not a uid
        {2000, ""},                  // no entry; 4294969296 must not wrap to it
        {2100, ""},                  // no entry
    };
    for (const Case &c : cases) EXPECT_EQ(passwd_home(sample.c_str(), c.uid), c.home) << "uid " << c.uid;
}

TEST(PasswdHome, UnreadableFilesGiveNothing) {
    EXPECT_EQ(passwd_home("/nonexistent/passwd", 0), "");
    EXPECT_EQ(passwd_home("/", 0), "");
    EXPECT_EQ(passwd_home("/dev/null", 0), "");
}

TEST(PasswdHome, SkipsOverlongLinesWhole) {
    char pattern[] = "/tmp/numbra-passwd-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    std::string text = "long:x:77:77:" + std::string(5000, 'g') +
                       ":/home/long:/bin/sh\n"
                       "ok:x:78:78::/home/ok:/bin/sh\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(passwd_home(pattern, 77), "");
    EXPECT_EQ(passwd_home(pattern, 78), "/home/ok");
    unlink(pattern);
}

// Sets HOME (or unsets it) for one test and puts it back.
struct ScopedHome {
    std::optional<std::string> saved;
    explicit ScopedHome(const char *value) {
        if (const char *old = std::getenv("HOME")) saved = old;
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
    }
    ~ScopedHome() {
        if (saved)
            setenv("HOME", saved->c_str(), 1);
        else
            unsetenv("HOME");
    }
};

TEST(HomeFolder, AbsoluteHomeIsUsedAsItIs) {
    ScopedHome home("/some/where");
    EXPECT_EQ(home_folder(), "/some/where");
}

TEST(HomeFolder, UnsetEmptyOrRelativeHomeFallsBackToThePasswdEntry) {
    // The system's own lookup is the independent reference when the account
    // has a local entry with an absolute home.
    std::string expected;
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') expected = pw->pw_dir;
    if (expected.empty()) GTEST_SKIP() << "the effective user has no home in the account database";
    for (const char *value : {static_cast<const char *>(nullptr), "", "relative/home", "."}) {
        ScopedHome home(value);
        EXPECT_EQ(home_folder(), expected) << (value ? value : "(unset)");
    }
}

}  // namespace
