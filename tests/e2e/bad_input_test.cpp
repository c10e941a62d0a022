// Hostile input lines from tests/data/bad_input.txt, each through the real
// program in a fresh directory: the line prints its message, the calculator
// then still computes, and the run ends with exit status 0, nothing on
// standard error and both record files deleted.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2e_support.h"

namespace {

struct BadLine {
    int number = 0;       // line number in the file
    std::string input;    // the bytes of the line
    std::string message;  // expected somewhere in the output
};

void PrintTo(const BadLine &b, std::ostream *os) { *os << "bad_input.txt:" << b.number; }

// "<0xHH>" is the byte HH and "<M>" the marker of a bad number.
std::string decode(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "<0x") == 0 && i + 6 <= text.size() && text[i + 5] == '>') {
            out += (char)std::stoi(text.substr(i + 3, 2), nullptr, 16);
            i += 6;
        } else if (text.compare(i, 3, "<M>") == 0) {
            out += '\x11';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<BadLine> load_bad_lines() {
    std::vector<BadLine> lines;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/bad_input.txt");
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        size_t arrow = line.rfind(" => ");
        if (arrow == std::string::npos) continue;
        lines.push_back({number, decode(line.substr(0, arrow)), decode(line.substr(arrow + 4))});
    }
    return lines;
}

class BadInput : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadInput, PrintsItsMessageAndTheCalculatorGoesOn) {
    const BadLine &b = GetParam();
    RunResult r = run_numbra(b.input + "\nCLST 2 3 +\nQUIT\n", {}, 30);
    EXPECT_NE(r.out.find(b.message), std::string::npos) << "expected " << ::testing::PrintToString(b.message) << " in\n"
                                                        << transcript_of(r.out);
    EXPECT_NE(r.out.find("     5.00\n1> "), std::string::npos) << transcript_of(r.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.files_left);
}

// An unreadable file would otherwise leave no case to fail.
TEST(BadInputFile, IsRead) { EXPECT_FALSE(load_bad_lines().empty()); }

INSTANTIATE_TEST_SUITE_P(File, BadInput, ::testing::ValuesIn(load_bad_lines()),
                         [](const auto &info) { return "line" + std::to_string(info.param.number); });

}  // namespace
