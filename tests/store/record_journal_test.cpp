// The rollback journal over two record files: a process that dies before
// any write of a unit of work, or at the end before the journal is emptied,
// leaves files that the journal brings back byte for byte to their state
// before the unit; a unit that ends keeps its changes; a unit undone in the
// running process gives the old files and counts back; a torn last entry
// is ignored.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "store/record_journal.h"

namespace {

constexpr uint16_t size = 1083;

std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Dies (as a crash would) when the store is about to make its n-th write.
struct CrashAt {
    int n;
    int seen = 0;
    static int on_write(void *self, const RecordFile *, int32_t, const uint8_t *) {
        auto *c = static_cast<CrashAt *>(self);
        if (++c->seen == c->n) _exit(7);
        return 1;
    }
};

class RecordJournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/numbra-journal-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        paths_[0] = dir_ + "/A.VAR";
        paths_[1] = dir_ + "/B.VAR";
        journal_path_ = dir_ + "/journal";
        console_capture(&output_);
        // A holds 15 records, B 5, all written out.
        ASSERT_TRUE(open_files());
        for (int32_t k = 0; k < 15; k++) std::memset(record_fetch(files_[0], k), 'a' + k, size);
        for (int32_t k = 0; k < 5; k++) std::memset(record_fetch(files_[1], k), 'A' + k, size);
        close_files();
        before_[0] = read_bytes(paths_[0]);
        before_[1] = read_bytes(paths_[1]);
    }
    void TearDown() override {
        close_files();
        record_files_remove_all_now();
        console_capture(nullptr);
        for (const std::string &p : {paths_[0], paths_[1], journal_path_}) unlink(p.c_str());
        rmdir(dir_.c_str());
    }

    bool open_files() {
        for (int i = 0; i < 2; i++) {
            if (access(paths_[i].c_str(), F_OK) != 0 && !record_file_create(paths_[i].c_str(), size, ' ')) return false;
            if (!(files_[i] = record_file_open(paths_[i].c_str(), 10))) return false;
        }
        return true;
    }
    void close_files() {
        for (RecordFile *&f : files_)
            if (f) record_file_close(f), f = nullptr;
    }

    // A unit of work that changes, evicts and grows both files, then writes
    // the caches back and makes the files durable.
    void work_and_flush(bool kept_for_commit = false) {
        for (int round = 0; round < 2; round++)
            for (int32_t k = 0; k < 15; k++) std::memset(record_fetch(files_[0], k), 'm' + k + round, size);
        std::memset(record_fetch(files_[0], 29), 'z', size);
        for (int32_t k = 0; k < 5; k++) (void)record_fetch(files_[1], k);  // handed out, unchanged
        std::memset(record_fetch(files_[1], 2), '#', size);
        std::memset(record_fetch(files_[1], 11), '$', size);
        if (kept_for_commit) {
            ASSERT_EQ(journal_keep_for_commit(journal_, nullptr), 1);
        }
        ASSERT_EQ(record_file_flush(files_[0]), 1);
        ASSERT_EQ(record_file_flush(files_[1]), 1);
        ASSERT_EQ(fsync(files_[0]->stream), 0);
        ASSERT_EQ(fsync(files_[1]->stream), 0);
    }

    // Plays the journal back as a start-up would.
    void recover() {
        std::vector<JournalEntry> entries;
        ASSERT_EQ(journal_read(journal_path_.c_str(), &entries), 1);
        const char *paths[2] = {paths_[0].c_str(), paths_[1].c_str()};
        ASSERT_EQ(journal_play_back(entries, paths, 2), 1);
        ASSERT_EQ(journal_clear_file(journal_path_.c_str()), 1);
    }

    std::string dir_, paths_[2], journal_path_, before_[2], output_;
    RecordFile *files_[2] = {};
    RecordJournal *journal_ = nullptr;  // the journal of the unit in work_and_flush
};

}  // namespace

TEST_F(RecordJournalTest, CrashBeforeAnyWriteOfTheUnitIsRolledBack) {
    for (bool kept_for_commit : {false, true}) {
        bool finished = false;
        for (int n = 1; n < 400 && !finished; n++) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (!open_files()) _exit(1);
                RecordJournal journal;
                if (!journal_open(&journal, journal_path_.c_str(), files_, 2)) _exit(1);
                journal_ = &journal;
                CrashAt crash{n};
                RecordObserver observers[2];
                for (int i = 0; i < 2; i++) {
                    observers[i] = RecordObserver{&crash, nullptr, nullptr, nullptr, CrashAt::on_write};
                    if (!record_observer_add(files_[i], &observers[i])) _exit(1);  // told after the journal
                }
                journal_begin(&journal);
                work_and_flush(kept_for_commit);
                if (::testing::Test::HasFailure()) _exit(1);
                _exit(3);  // every write done, the journal not yet emptied
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 1) << "write " << n;
            finished = WEXITSTATUS(status) == 3;
            recover();
            EXPECT_EQ(read_bytes(paths_[0]), before_[0]) << "crash at write " << n;
            EXPECT_EQ(read_bytes(paths_[1]), before_[1]) << "crash at write " << n;
        }
        EXPECT_TRUE(finished);
    }
}

TEST_F(RecordJournalTest, FinishedUnitKeepsItsChanges) {
    ASSERT_TRUE(open_files());
    RecordJournal journal;
    ASSERT_EQ(journal_open(&journal, journal_path_.c_str(), files_, 2), 1);
    journal_begin(&journal);
    work_and_flush();
    ASSERT_EQ(journal_commit(&journal), 1);
    journal_close(&journal);
    close_files();
    std::string a = read_bytes(paths_[0]), b = read_bytes(paths_[1]);
    EXPECT_EQ(a.size(), 7u + 30u * size);
    EXPECT_EQ(b.size(), 7u + 12u * size);
    EXPECT_EQ(read_bytes(journal_path_).size(), 8u);
    recover();  // an empty journal changes nothing
    EXPECT_EQ(read_bytes(paths_[0]), a);
    EXPECT_EQ(read_bytes(paths_[1]), b);
}

TEST_F(RecordJournalTest, UndoInTheRunningProcessGivesTheOldFiles) {
    ASSERT_TRUE(open_files());
    RecordJournal journal;
    ASSERT_EQ(journal_open(&journal, journal_path_.c_str(), files_, 2), 1);
    journal_begin(&journal);
    work_and_flush();
    std::memset(record_fetch(files_[0], 4), '!', size);  // a change still in the cache
    ASSERT_EQ(journal_undo(&journal), 1);
    EXPECT_EQ(files_[0]->record_count, 15);
    EXPECT_EQ(files_[1]->record_count, 5);
    EXPECT_EQ(std::string((const char *)record_fetch(files_[0], 4), size), std::string(size, 'a' + 4));
    journal_close(&journal);
    close_files();
    EXPECT_EQ(read_bytes(paths_[0]), before_[0]);
    EXPECT_EQ(read_bytes(paths_[1]), before_[1]);
}

TEST_F(RecordJournalTest, SettingsEntryAndTornTailAreReadBack) {
    ASSERT_TRUE(open_files());
    RecordJournal journal;
    ASSERT_EQ(journal_open(&journal, journal_path_.c_str(), files_, 2), 1);
    journal_begin(&journal);
    std::memset(record_fetch(files_[1], 0), '%', size);
    (void)record_fetch(files_[1], 1);  // handed out, unchanged: not kept
    const std::string old_settings = "old settings\n";
    ASSERT_EQ(journal_keep_for_commit(&journal, &old_settings), 1);
    ASSERT_EQ(record_file_flush(files_[1]), 1);
    journal_close(&journal);
    {
        std::ofstream out(journal_path_, std::ios::binary | std::ios::app);
        out << "R\x01garbage";  // an entry cut short by a crash
    }
    std::vector<JournalEntry> entries;
    ASSERT_EQ(journal_read(journal_path_.c_str(), &entries), 1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, 'R');
    EXPECT_EQ(entries[0].file, 1);
    EXPECT_EQ(entries[0].value, 0);
    EXPECT_EQ(entries[0].bytes, std::string(size, 'A'));
    EXPECT_EQ(entries[1].kind, 'S');
    EXPECT_EQ(entries[1].bytes, "old settings\n");
    std::ofstream(journal_path_, std::ios::binary) << "NOTAJRNL";
    EXPECT_EQ(journal_read(journal_path_.c_str(), &entries), 0);
}

TEST_F(RecordJournalTest, RecordsOnlyReadAreNotKept) {
    ASSERT_TRUE(open_files());
    RecordJournal journal;
    ASSERT_EQ(journal_open(&journal, journal_path_.c_str(), files_, 2), 1);
    journal_begin(&journal);
    for (int round = 0; round < 3; round++)
        for (int32_t k = 0; k < 15; k++) (void)record_fetch(files_[0], k);  // evictions of unchanged records
    ASSERT_EQ(record_file_flush(files_[0]), 1);
    EXPECT_FALSE(journal_has_durable_entries(&journal));
    EXPECT_EQ(read_bytes(journal_path_).size(), 8u);
    std::memset(record_fetch(files_[0], 3), '*', size);
    ASSERT_EQ(record_file_flush(files_[0]), 1);
    EXPECT_EQ(read_bytes(journal_path_).size(), 8u + 12 + size + 4);  // one entry: record 3
    journal_close(&journal);
}
