// next_word with the command loop's arguments: each line gives the words it
// splits into, with the delimiter that ended each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tokenizer.h"

namespace {

// Words of a line written as word|delimiter, delimiter "" for NUL or blank shown as "_".
std::vector<std::string> split(const std::string &line, int word_size = 255) {
    std::vector<std::string> out;
    char word[300];
    char delimiter;
    uint16_t position = 0;
    int guard = 0;
    while (next_word(fold_upper, word, word_size, line.c_str(), " \t", "+-*/\\^%", "'\"", '~', &delimiter,
                     &position) == 0) {
        std::string d = delimiter == '\0' ? "" : delimiter == ' ' ? "_" : std::string(1, delimiter);
        out.push_back(std::string(word) + "|" + d);
        if (++guard > 1000) break;
    }
    return out;
}

using Words = std::vector<std::string>;

}  // namespace

TEST(Tokenizer, SplitsLines) {
    struct {
        const char *line;
        Words words;
    } rows[] = {
        {"3 4+", {"3|_", "4|+"}},
        {"3 4 +", {"3|_", "4|_", "|+"}},
        {"DUP*", {"DUP|*"}},
        {"+", {"|+"}},
        {"5 -3", {"5|_", "-3|"}},
        {"5 - 3", {"5|_", "|-", "3|"}},
        {"1e-5", {"1E-5|"}},
        {"1e+5", {"1E+5|"}},
        {"+3", {"+3|"}},
        {"-.5", {"-.5|"}},
        {"1e-x", {"1E|-", "X|"}},
        {"a-b", {"A|-", "B|"}},
        {"'a b'", {"a b|"}},
        {"'a b'c", {"a b|", "C|"}},
        {"x'y'", {"X|'", "y|"}},
        {"'a+b' \"c'd\"", {"a+b|\"", "c'd|"}},
        {"a~+b", {"A+B|"}},
        {"~a", {"A|"}},
        {"'~''", {"'|"}},
        {"abc ~", {"ABC~|"}},
        {"~", {"~|"}},
        {"sqrt\t2", {"SQRT|\t", "2|"}},
        {"   ", {"|"}},
        {"1 2QUIT+", {"1|_", "2QUIT|+"}},
    };
    for (auto &row : rows) EXPECT_EQ(split(row.line), row.words) << "line: " << row.line;
}

TEST(Tokenizer, EndOfLineGivesNoWord) {
    char word[8] = "keep";
    char delimiter = 'x';
    uint16_t position = 0;
    EXPECT_EQ(next_word(fold_upper, word, 8, "", " ", "+", "'", '~', &delimiter, &position), 1);
    EXPECT_STREQ(word, "keep");
    EXPECT_EQ(delimiter, '\0');
}

TEST(Tokenizer, LongWordIsCutButConsumed) {
    std::string line(300, 'a');
    line += " b";
    Words words = split(line);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], std::string(254, 'A') + "|_");
    EXPECT_EQ(words[1], "B|");
}

TEST(Tokenizer, FoldModes) {
    char word[16];
    char delimiter;
    uint16_t position = 0;
    (void)next_word(fold_lower, word, 16, "AbC 'DeF'", " ", "", "'", '~', &delimiter, &position);
    EXPECT_STREQ(word, "abc");
    (void)next_word(fold_lower, word, 16, "AbC 'DeF'", " ", "", "'", '~', &delimiter, &position);
    EXPECT_STREQ(word, "DeF");
    position = 0;
    (void)next_word(fold_keep, word, 16, "AbC", " ", "", "'", '~', &delimiter, &position);
    EXPECT_STREQ(word, "AbC");
}

TEST(Tokenizer, CharIndex) {
    EXPECT_EQ(char_index('+', "+-*"), 0);
    EXPECT_EQ(char_index('*', "+-*"), 2);
    EXPECT_EQ(char_index('x', "+-*"), -1);
    EXPECT_EQ(char_index('\0', "+-*"), -1);
}
