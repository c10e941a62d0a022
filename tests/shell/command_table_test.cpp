// The hashed command lookup against a plain search of the table in order,
// ignoring case: every name in three spellings of case, and words that are
// no name (near misses, prefixes, longer words, the empty word, numbers).
#include <gtest/gtest.h>

#include <string>
#include <strings.h>

#include "shell/command_table.h"

namespace {

CommandHandler search_in_order(const char *word) {
    for (int i = 0; i < command_count; i++)
        if (strcasecmp(command_table[i].name, word) == 0) return command_table[i].handler;
    return nullptr;
}

std::string lower(std::string s) {
    for (char &c : s) c = (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

TEST(CommandTable, HashedLookupFindsWhatASearchInOrderFinds) {
    for (int i = 0; i < command_count; i++) {
        std::string name = command_table[i].name, mixed = name;
        for (size_t j = 0; j < mixed.size(); j += 2) mixed[j] = lower(mixed.substr(j, 1))[0];
        for (const std::string &w : {name, lower(name), mixed}) {
            EXPECT_EQ(find_command(w.c_str()), command_table[i].handler) << w;
            EXPECT_EQ(find_command(w.c_str()), search_in_order(w.c_str())) << w;
        }
        for (const std::string &w :
             {name + "X", name + " ", "X" + name, name.substr(1), name.substr(0, name.size() - 1)})
            EXPECT_EQ(find_command(w.c_str()), search_in_order(w.c_str())) << "'" << w << "'";
    }
    for (const char *w : {"", "QUIT", "EXIT", "SINH", "FACTS", "ATAN2X", "RCLMX", "123", "1E5", "+-", "//", "PRECISION",
                          "SQRTSQRT", "\x80\x81", "\xff"})
        EXPECT_EQ(find_command(w), search_in_order(w)) << w;
}

}  // namespace
