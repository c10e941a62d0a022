// Every case of tests/data/transcripts/*.txt, run through the real program
// with piped input; the whole transcript must match.
#include <gtest/gtest.h>

#include "support/e2e_support.h"

// Turns each loaded transcript case into one test that pipes its input to the program, then checks
// the output, exit status, leftover files and error stream.
class Transcript : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(Transcript, Matches) {
    const TranscriptCase &c = GetParam();
    RunResult r = run_numbra(c.input);
    EXPECT_EQ(transcript_of(r.out), c.expected) << c.file << ":" << c.line << " " << c.name;
    EXPECT_EQ(r.status, 0) << c.file << ":" << c.line;
    EXPECT_FALSE(r.files_left) << c.file << ":" << c.line;
    EXPECT_EQ(r.err, "");
}

static std::string case_name(const ::testing::TestParamInfo<TranscriptCase> &info) {
    // Drops a four-character extension such as ".txt".
    std::string name = info.param.file.substr(0, info.param.file.size() - 4) + "_" + info.param.name;
    for (char &ch : name)
        if (!isalnum((unsigned char)ch)) ch = '_';
    // The index keeps names unique, as googletest requires: "a-b" and "a b" both become "a_b"
    // above.
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Files, Transcript, ::testing::ValuesIn(load_transcripts()), case_name);
