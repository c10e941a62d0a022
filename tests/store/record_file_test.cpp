// The paged record file, checked against the bytes on disk: the empty file,
// growth by template copies, write-back on eviction, hits that touch no file,
// the file after close, the index limit, and failed file accesses (a file
// size limit, a file cut short behind the handle) that must lose nothing
// already cached and must be reported.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/console.h"
#include "store/record_file.h"
#include "support/scoped_settings.h"

namespace {

constexpr uint16_t size = 1083;  // the record size of STACK.VAR and REG.VAR
constexpr uint8_t fill = ' ';
constexpr int slots = 10;

class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/numbra-store-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/T.VAR";
        ASSERT_EQ(record_file_create(path_.c_str(), size, fill), 1);
        file_ = record_file_open(path_.c_str(), slots);
        ASSERT_NE(file_, nullptr);
    }
    void TearDown() override {
        if (file_) record_file_close(file_);
        record_files_remove_all_now();
        rmdir(dir_.c_str());
    }
    void close_file() {
        record_file_close(file_);
        file_ = nullptr;
    }

    std::string bytes() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int32_t header_count() const {
        std::string b = bytes();
        if (b.size() < 4) return -1;
        uint32_t u = 0;
        for (int i = 0; i < 4; i++) u |= (uint32_t)(uint8_t)b[i] << (8 * i);
        return (int32_t)u;
    }
    // Record k as it is in the file (empty when the file is shorter).
    std::string on_disk(int32_t k) const {
        std::string b = bytes();
        size_t at = 7 + (size_t)k * size;
        return b.size() >= at + size ? b.substr(at, size) : std::string();
    }
    // Overwrites record k in the file behind the handle's back.
    void poke_disk(int32_t k, char c) const {
        int fd = open(path_.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string r(size, c);
        ASSERT_EQ(pwrite(fd, r.data(), size, 7 + (off_t)k * size), (ssize_t)size);
        close(fd);
    }
    static std::string as_string(const uint8_t *r) { return std::string((const char *)r, size); }
    static std::string filled(char c) { return std::string(size, c); }
    std::string taken_output() {
        std::string s = output_;
        output_.clear();
        return s;
    }

    std::string dir_, path_;
    CapturedOutput capture_;
    std::string &output_ = capture_.text;
    RecordFile *file_ = nullptr;
};

// Raises and restores a file size limit around one test; SIGXFSZ is ignored
// meanwhile, as the program does, so an oversized write fails with EFBIG.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, old_handler);
    }
};

}  // namespace

TEST_F(RecordFileTest, NewFileIsAHeaderWithNoRecords) {
    EXPECT_EQ(bytes(), std::string("\0\0\0\0\x3b\x04\x20", 7));  // count 0, size 1083, fill 0x20
    EXPECT_EQ(file_->record_count, 0);
    EXPECT_EQ(file_->record_size, size);
    EXPECT_EQ(as_string(file_->template_record), filled(fill));

    // Creating again truncates whatever was there.
    (void)record_fetch(file_, 3);
    close_file();
    record_files_remove_all_now();
    ASSERT_EQ(record_file_create(path_.c_str(), size, 'q'), 1);
    EXPECT_EQ(bytes(), std::string("\0\0\0\0\x3b\x04q", 7));
    file_ = record_file_open(path_.c_str(), slots);
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(as_string(file_->template_record), filled('q'));
}

// A file left behind by an earlier run (longer than a header) is cut back
// to a bare header; an empty one just gets the header.
TEST_F(RecordFileTest, CreatingOverAnOldFileLeavesOnlyTheHeader) {
    close_file();
    record_files_remove_all_now();
    for (size_t old_size : {(size_t)0, (size_t)3, (size_t)7 + 5 * size}) {
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out << std::string(old_size, 'x');
        }
        ASSERT_EQ(record_file_create(path_.c_str(), size, 'q'), 1) << old_size;
        EXPECT_EQ(bytes(), std::string("\0\0\0\0\x3b\x04q", 7)) << old_size;
        file_ = record_file_open(path_.c_str(), slots);
        ASSERT_NE(file_, nullptr);
        EXPECT_EQ(file_->record_count, 0);
        close_file();
        record_files_remove_all_now();
    }
}

TEST_F(RecordFileTest, FetchingPastTheEndAppendsTemplateCopies) {
    // Index 0 on the new file: one record. Then record_count + 5: six more,
    // every one a copy of the template as it is at that moment.
    EXPECT_EQ(as_string(record_fetch(file_, 0)), filled(fill));
    EXPECT_EQ(header_count(), 1);
    EXPECT_EQ(bytes().size(), 7u + size);
    EXPECT_EQ(on_disk(0), filled(fill));

    std::memset(file_->template_record, 'T', size);
    EXPECT_EQ(as_string(record_fetch(file_, 1 + 5)), filled('T'));
    EXPECT_EQ(file_->record_count, 7);
    EXPECT_EQ(header_count(), 7);
    EXPECT_EQ(bytes().size(), 7u + 7 * size);
    for (int k = 1; k <= 6; k++) EXPECT_EQ(on_disk(k), filled('T')) << k;
    for (int k = 1; k <= 5; k++) EXPECT_EQ(as_string(record_fetch(file_, k)), filled('T')) << k;
}

TEST_F(RecordFileTest, LargeGrowthHasTheExactLength) {
    // Growth is written in batches of records; the lengths around a batch.
    for (int32_t k : {62, 63, 64, 127, 128, 300}) {
        (void)record_fetch(file_, k);
        EXPECT_EQ(file_->record_count, k + 1);
        EXPECT_EQ(header_count(), k + 1);
        EXPECT_EQ(bytes().size(), 7u + (size_t)(k + 1) * size) << k;
    }
    std::string b = bytes();
    EXPECT_EQ(b.find_first_not_of((char)fill, 7), std::string::npos);
}

TEST_F(RecordFileTest, EvictionWritesBackBeforeTheNewRecordIsRead) {
    for (int32_t k : {0, 3, 9}) {
        uint8_t *r = record_fetch(file_, k);
        std::memset(r, 'A' + k, size);
        EXPECT_EQ(on_disk(k), filled(fill)) << "changed only in the cache";

        (void)record_fetch(file_, k + 10);  // same slot
        EXPECT_EQ(on_disk(k), filled((char)('A' + k))) << k;

        // Record k now comes back from the file: a change made there shows.
        poke_disk(k, 'z');
        EXPECT_EQ(as_string(record_fetch(file_, k)), filled('z')) << k;
    }
}

TEST_F(RecordFileTest, AHitTouchesNoFile) {
    uint8_t *r = record_fetch(file_, 4);
    std::memset(r, 'c', size);
    poke_disk(4, 'd');
    std::string before = bytes();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(record_fetch(file_, 4), r);  // no read: the cached bytes stay
        EXPECT_EQ(as_string(record_fetch(file_, 4)), filled('c'));
    }
    EXPECT_EQ(bytes(), before);  // no write
    // Ten consecutive records are held at once: none evicts another.
    for (int32_t k = 20; k < 30; k++) std::memset(record_fetch(file_, k), 'a' + k % 10, size);
    before = bytes();
    for (int32_t k = 20; k < 30; k++) EXPECT_EQ(as_string(record_fetch(file_, k)), filled((char)('a' + k % 10)));
    EXPECT_EQ(bytes(), before);
}

TEST_F(RecordFileTest, AfterCloseTheFileHoldsEveryChange) {
    // Random fetches and changes over 60 records with 10 slots, against a
    // model of what each record must hold; the file after close must match.
    unsigned seed = 20261222;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::map<int32_t, std::string> model;
    int32_t highest = -1;
    for (int step = 0; step < 2000; step++) {
        int32_t k = (int32_t)(rng() % 60);
        uint8_t *r = record_fetch(file_, k);
        if (k > highest) {
            for (int32_t j = highest + 1; j <= k; j++) model[j] = filled(fill);
            highest = k;
        }
        ASSERT_EQ(as_string(r), model[k]) << "step " << step << " record " << k;
        if (rng() % 2) {
            size_t at = rng() % size;
            r[at] = (uint8_t)(rng() % 256);
            model[k][at] = (char)r[at];
        }
    }
    close_file();
    std::string b = bytes();
    ASSERT_EQ(b.size(), 7u + (size_t)(highest + 1) * size);
    EXPECT_EQ(header_count(), highest + 1);
    EXPECT_EQ(b.substr(4, 3), std::string("\x3b\x04\x20", 3));
    for (int32_t k = 0; k <= highest; k++) EXPECT_EQ(on_disk(k), model[k]) << k;

    // Opened again, the handle reads the count from the header.
    file_ = record_file_open(path_.c_str(), 3);
    ASSERT_NE(file_, nullptr);
    EXPECT_EQ(file_->record_count, highest + 1);
    EXPECT_EQ(as_string(record_fetch(file_, 17)), model[17]);
}

TEST_F(RecordFileTest, IndexLimitKeepsEveryRecordBelow2To31Bytes) {
    // The highest k whose record ends at or before byte 2^31 - 1.
    for (uint16_t s : {(uint16_t)1, (uint16_t)7, size, (uint16_t)65535}) {
        int64_t k = record_index_limit(s);
        EXPECT_LE(7 + (k + 1) * s, (int64_t)INT32_MAX) << s;
        EXPECT_GT(7 + (k + 2) * s, (int64_t)INT32_MAX) << s;
    }
    EXPECT_EQ(record_index_limit(size), 1982901);
}

TEST_F(RecordFileTest, ReserveGrowsOnceOrRefusesBeyondTheLimit) {
    EXPECT_EQ(record_reserve(file_, 4), 1);
    EXPECT_EQ(header_count(), 5);
    EXPECT_EQ(bytes().size(), 7u + 5 * size);
    EXPECT_EQ(record_reserve(file_, 2), 1);
    EXPECT_EQ(bytes().size(), 7u + 5 * size);
    EXPECT_EQ(taken_output(), "");

    std::memset(record_fetch(file_, 1), 'k', size);
    std::string before = bytes();
    int32_t limit = record_index_limit(size);
    for (int32_t k : {limit + 1, INT32_MAX, -1, INT32_MIN}) {
        EXPECT_EQ(record_reserve(file_, k), 0) << k;
        EXPECT_EQ(taken_output(), "** Argument Invalid **\n") << k;
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(file_->record_count, 5);
    EXPECT_EQ(record_file_check(file_), 1);
}

TEST_F(RecordFileTest, FetchOutsideTheFileGivesAScratchCopyAndIsReported) {
    uint8_t *kept = record_fetch(file_, 1);
    std::memset(kept, 'k', size);
    std::string before = bytes();
    int32_t limit = record_index_limit(size);
    for (int32_t k : {limit + 1, INT32_MAX, -1, -9}) {
        uint8_t *r = record_fetch(file_, k);
        EXPECT_EQ(as_string(r), filled(fill)) << k;
        std::memset(r, 'x', size);  // dropped
        EXPECT_EQ(record_file_check(file_), 0) << k;
        std::string message = taken_output();
        EXPECT_EQ(message.rfind("** Disk error on T.VAR: ", 0), 0u) << message;
        EXPECT_EQ(message.substr(message.size() - 4), " **\n") << message;
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(record_fetch(file_, 1), kept);
    EXPECT_EQ(as_string(kept), filled('k'));
    EXPECT_EQ(record_file_check(file_), 1);  // reported once only
    EXPECT_EQ(taken_output(), "");
}

TEST_F(RecordFileTest, GrowthRefusedByAFileSizeLimitChangesNothing) {
    for (int32_t k = 0; k < 3; k++) std::memset(record_fetch(file_, k), 'a' + k, size);
    std::string before = bytes();
    {
        FileSizeLimit limit(7 + 3 * size + size / 2);  // room for three and a half records
        EXPECT_EQ(record_reserve(file_, 3), 0);
        EXPECT_EQ(taken_output(), "** Disk error on T.VAR: File too large **\n");
        EXPECT_EQ(bytes(), before) << "a part-written record is cut off again";
        EXPECT_EQ(file_->record_count, 3);

        // A fetch that would have to grow: scratch copy, reported later.
        uint8_t *r = record_fetch(file_, 13);
        EXPECT_EQ(as_string(r), filled(fill));
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(record_file_check(file_), 0);
        EXPECT_EQ(taken_output(), "** Disk error on T.VAR: File too large **\n");
        for (int32_t k = 0; k < 3; k++) EXPECT_EQ(as_string(record_fetch(file_, k)), filled((char)('a' + k)));
        EXPECT_EQ(record_file_check(file_), 1);
    }
    // Without the limit the file grows again from where it was.
    EXPECT_EQ(record_reserve(file_, 4), 1);
    EXPECT_EQ(header_count(), 5);
    close_file();
    for (int32_t k = 0; k < 3; k++) EXPECT_EQ(on_disk(k), filled((char)('a' + k)));
    EXPECT_EQ(bytes().size(), 7u + 5 * size);
}

TEST_F(RecordFileTest, FailedWriteBackKeepsTheCachedRecord) {
    (void)record_fetch(file_, 19);  // 20 records
    std::memset(record_fetch(file_, 3), 'A', size);
    // The file is cut short behind the handle and may not grow back: record 3
    // cannot be written back and record 13 cannot be read.
    ASSERT_EQ(truncate(path_.c_str(), 7 + 2 * size), 0);
    {
        FileSizeLimit limit(7 + 2 * size);
        uint8_t *r = record_fetch(file_, 13);
        EXPECT_EQ(as_string(r), filled(fill));
        EXPECT_EQ(record_file_check(file_), 0);
        EXPECT_EQ(taken_output(), "** Disk error on T.VAR: File too large **\n");
        EXPECT_EQ(as_string(record_fetch(file_, 3)), filled('A'));  // still cached
        EXPECT_EQ(record_file_check(file_), 1);
    }
    // Once writes work again the change reaches the file.
    (void)record_fetch(file_, 13);
    EXPECT_EQ(on_disk(3), filled('A'));
}

TEST_F(RecordFileTest, FailedReadLeavesTheSlotEmpty) {
    (void)record_fetch(file_, 19);
    std::memset(record_fetch(file_, 5), 'B', size);
    ASSERT_EQ(truncate(path_.c_str(), 7 + 10 * size), 0);  // records 10 ... 19 gone
    // Record 5 is written back, record 15 cannot be read.
    EXPECT_EQ(as_string(record_fetch(file_, 15)), filled(fill));
    EXPECT_EQ(record_file_check(file_), 0);
    EXPECT_NE(taken_output().find("** Disk error on T.VAR: "), std::string::npos);
    EXPECT_EQ(on_disk(5), filled('B'));
    // The slot holds no record now: the next fetch of 5 reads the file.
    poke_disk(5, 'C');
    EXPECT_EQ(as_string(record_fetch(file_, 5)), filled('C'));
    EXPECT_EQ(bytes().size(), 7u + 10 * size) << "a template was written over record 15";
}

// A journal as undo would keep it: the first bytes of each record handed out,
// and the record count before the first growth. Putting them back must give
// the file as it was, whatever the changes in between (hits, evictions,
// growth), and a fetch that hands out the scratch record is not reported.
struct FirstCopyJournal {
    std::map<int32_t, std::string> first;
    int32_t count_before = -1;
    int growths = 0;
    static void on_fetch(void *self, const RecordFile *file, int32_t k, const uint8_t *bytes) {
        auto *j = static_cast<FirstCopyJournal *>(self);
        EXPECT_LT(k, file->record_count);
        j->first.emplace(k, std::string((const char *)bytes, file->record_size));
    }
    static void on_growth(void *self, const RecordFile *file, int32_t new_count) {
        auto *j = static_cast<FirstCopyJournal *>(self);
        EXPECT_GT(new_count, file->record_count);
        if (j->count_before < 0) j->count_before = file->record_count;
        j->growths++;
    }
};

TEST_F(RecordFileTest, AnObserverSeesEveryRecordBeforeItCanChange) {
    for (int32_t k = 0; k < 12; k++) std::memset(record_fetch(file_, k), 'a' + k, size);
    FirstCopyJournal journal;
    RecordObserver observer = {&journal, FirstCopyJournal::on_fetch, FirstCopyJournal::on_growth, nullptr, nullptr};
    {
        ASSERT_EQ(record_observer_add(file_, &observer), 1);
        std::memset(record_fetch(file_, 3), 'X', size);   // a hit
        std::memset(record_fetch(file_, 3), 'Y', size);   // again: the first copy stays
        std::memset(record_fetch(file_, 1), 'Z', size);   // read back after eviction by 11
        std::memset(record_fetch(file_, 25), 'G', size);  // growth
        std::memset(record_fetch(file_, -1), 'S', size);  // scratch: not reported
        EXPECT_EQ(record_file_check(file_), 0);
        (void)taken_output();
        record_observer_remove(file_, &observer);
    }

    EXPECT_EQ(journal.growths, 1);
    EXPECT_EQ(journal.count_before, 12);
    ASSERT_EQ(journal.first.size(), 3u);
    EXPECT_EQ(journal.first[3], filled('d'));
    EXPECT_EQ(journal.first[1], filled('b'));
    EXPECT_EQ(journal.first[25], filled(fill));

    for (const auto &[k, old] : journal.first)
        if (k < journal.count_before) std::memcpy(record_fetch(file_, k), old.data(), size);
    for (int32_t k = 0; k < 12; k++) EXPECT_EQ(as_string(record_fetch(file_, k)), filled((char)('a' + k))) << k;
}

// Observers side by side: each hears every call in the order they were
// added; one that listens for changes alone hears only fetches for change.
struct ChangeLog {
    std::vector<int32_t> changed;
    std::vector<int32_t> fetched;
    static void on_fetch(void *self, const RecordFile *, int32_t k, const uint8_t *) {
        static_cast<ChangeLog *>(self)->fetched.push_back(k);
    }
    static void on_change(void *self, const RecordFile *, int32_t k, const uint8_t *) {
        static_cast<ChangeLog *>(self)->changed.push_back(k);
    }
};

TEST_F(RecordFileTest, ObserversSitSideBySideAndHearChangesApart) {
    for (int32_t k = 0; k < 4; k++) std::memset(record_fetch(file_, k), 'a' + k, size);
    ChangeLog a, b;
    RecordObserver change_only = {&a, nullptr, nullptr, ChangeLog::on_change, nullptr};
    RecordObserver both = {&b, ChangeLog::on_fetch, nullptr, ChangeLog::on_change, nullptr};
    ASSERT_EQ(record_observer_add(file_, &change_only), 1);
    ASSERT_EQ(record_observer_add(file_, &both), 1);
    (void)record_fetch(file_, 1);
    std::memset(record_fetch_for_change(file_, 2), 'X', size);
    std::memset(record_fetch_for_change(file_, 13), 'Y', size);  // a miss that grows the file
    EXPECT_EQ(a.changed, (std::vector<int32_t>{2, 13}));
    EXPECT_TRUE(a.fetched.empty());
    EXPECT_EQ(b.changed, (std::vector<int32_t>{2, 13}));
    EXPECT_EQ(b.fetched, (std::vector<int32_t>{1, 2, 13}));

    record_observer_remove(file_, &change_only);
    (void)record_fetch_for_change(file_, 0);
    EXPECT_EQ(a.changed.size(), 2u);
    EXPECT_EQ(b.changed.back(), 0);
    RecordObserver more[max_record_observers];
    int added = 0;
    for (RecordObserver &o : more) added += record_observer_add(file_, &o);
    EXPECT_EQ(added, max_record_observers - 1);  // `both` holds one place
    for (RecordObserver &o : more) record_observer_remove(file_, &o);
    record_observer_remove(file_, &both);
    (void)record_fetch_for_change(file_, 0);
    EXPECT_EQ(b.changed.size(), 3u);
}

TEST_F(RecordFileTest, ShrinkCutsTheFileAndForgetsCachedRecordsPastTheEnd) {
    for (int32_t k = 0; k < 14; k++) std::memset(record_fetch(file_, k), 'a' + k, size);
    ASSERT_EQ(record_file_shrink(file_, 5), 1);
    EXPECT_EQ(file_->record_count, 5);
    EXPECT_EQ(bytes().size(), 7u + 5 * size);
    EXPECT_EQ(as_string(record_fetch(file_, 4)), filled('e'));
    // Record 12 was cached; it comes back as a template copy, not as 'm'.
    EXPECT_EQ(as_string(record_fetch(file_, 12)), filled(fill));
    EXPECT_EQ(file_->record_count, 13);
    EXPECT_EQ(as_string(record_fetch(file_, 3)), filled('d'));
    ASSERT_EQ(record_file_shrink(file_, 20), 1);  // beyond the end: nothing to do
    EXPECT_EQ(file_->record_count, 13);
}
