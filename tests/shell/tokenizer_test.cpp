// next_word with the command loop's arguments: each line gives the words it
// splits into, with the delimiter that ended each.
#include <gtest/gtest.h>

#include <random>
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
    while (next_word(fold_upper, word, word_size, line.c_str(), " \t", "+-*/\\^%", "'\"", '~', &delimiter, &position) ==
           0) {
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

namespace {

// Every word, delimiter and position of a line, as one string.
std::string trace(const std::string &line, const std::string &ws, const std::string &ops, const std::string &quotes,
                  char escape) {
    std::string out;
    char word[64];
    char delimiter;
    uint16_t position = 0;
    for (int guard = 0; guard < 1000 && next_word(fold_upper, word, 16, line.c_str(), ws.c_str(), ops.c_str(),
                                                  quotes.c_str(), escape, &delimiter, &position) == 0;
         guard++)
        out += std::string(word) + "|" + std::to_string((int)(unsigned char)delimiter) + "@" +
               std::to_string(position) + " ";
    return out;
}

}  // namespace

// The character classes come from a table built for the last sets seen. A
// set longer than the table caches is classified character by character
// instead; padding each set with repeats of its own characters gives the
// same sets that way, so both paths must split seeded random lines alike,
// with sets that overlap and change from call to call.
TEST(Tokenizer, ClassTableAgreesWithTheSets) {
    std::mt19937 rng(4711);
    const std::string alphabet = " \t+-*/\\^%'\"~eE.0123456789abcXYZ";
    auto pick = [&](int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    auto padded = [](const std::string &set) {
        std::string s = set;
        while (!set.empty() && s.size() <= 40) s += set;
        return s;
    };
    for (int c = 0; c < 3000; c++) {
        std::string ws = c % 3 ? " \t" : pick(1 + rng() % 3), ops = c % 3 ? "+-*/\\^%" : pick(rng() % 6),
                    quotes = c % 3 ? "'\"" : pick(rng() % 3);
        char escape = c % 3 ? '~' : alphabet[rng() % alphabet.size()];
        std::string line = pick(rng() % 30);
        if (ws.empty()) ws = " ";
        EXPECT_EQ(trace(line, ws, ops, quotes, escape), trace(line, padded(ws), padded(ops), padded(quotes), escape))
            << "line '" << line << "' ws '" << ws << "' ops '" << ops << "' quotes '" << quotes << "' escape '"
            << escape << "'";
    }
}
