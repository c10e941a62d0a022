// Every command of the command table is documented in both the manual page
// and the help file, in the same groups and order, and neither lists a
// command that does not exist, so neither can fall behind the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arith/number.h"
#include "shell/command_table.h"
#include "store/record_file.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::vector<std::string> lines_of(const std::string &name) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/../../" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "Registers (section 8)" and "Registers" are the same group.
std::string group_title(std::string title) {
    size_t at = title.find(" (section ");
    return at == std::string::npos ? title : title.substr(0, at);
}

std::string man_section(const std::string &title) {
    std::string text;
    bool inside = false;
    for (const std::string &line : lines_of("numbra.1")) {
        if (line.rfind(".SH", 0) == 0)
            inside = line == ".SH " + title;
        else if (inside)
            text += line + "\n";
    }
    return text;
}

// The help file's command list: section 7, a group title in column 0, then
// one line per command, its name indented by two blanks (continuation lines
// are indented further).
Groups help_groups() {
    Groups groups;
    bool inside = false;
    for (const std::string &line : lines_of("numbra.hlp")) {
        if (line.rfind("7. COMMANDS", 0) == 0)
            inside = true;
        else if (line.rfind("8. ", 0) == 0)
            inside = false;
        if (!inside || line.empty() || line.rfind("7. ", 0) == 0 || line[0] == '-') continue;
        if (line[0] != ' ') {
            groups.push_back({group_title(line), {}});
        } else if (!groups.empty() && line.size() > 2 && line[0] == ' ' && line[1] == ' ' && line[2] != ' ') {
            groups.back().second.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    // The prose before the first group also stands in column 0.
    std::erase_if(groups, [](const auto &g) { return g.second.empty(); });
    return groups;
}

// roff escapes used in command names: \- for a minus, \e for a backslash.
std::string unescape_roff(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == 'e')) {
            out += text[i + 1] == '-' ? '-' : '\\';
            i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The manual page's COMMANDS section: .SS per group, ".TP" then ".B name"
// per command.
Groups man_groups() {
    Groups groups;
    bool inside = false, after_tp = false;
    for (const std::string &line : lines_of("numbra.1")) {
        if (line.rfind(".SH", 0) == 0) inside = line == ".SH COMMANDS";
        if (!inside) continue;
        if (line.rfind(".SS ", 0) == 0)
            groups.push_back({line.substr(4), {}});
        else if (after_tp && line.rfind(".B ", 0) == 0 && !groups.empty())
            groups.back().second.push_back(unescape_roff(line.substr(3)));
        after_tp = line.rfind(".TP", 0) == 0;
    }
    return groups;
}

std::set<std::string> names_in(const Groups &groups) {
    std::set<std::string> names;
    for (const auto &g : groups) names.insert(g.second.begin(), g.second.end());
    return names;
}

TEST(CommandDocs, EveryCommandIsInTheHelpFileAndTheManualPage) {
    std::set<std::string> help = names_in(help_groups()), man = names_in(man_groups());
    ASSERT_GT(command_count, 0);
    for (int i = 0; i < command_count; i++) {
        const char *name = command_table[i].name;
        EXPECT_TRUE(help.count(name)) << name << " is missing from numbra.hlp";
        EXPECT_TRUE(man.count(name)) << name << " is missing from numbra.1";
    }
}

TEST(CommandDocs, NeitherListsACommandThatDoesNotExist) {
    std::set<std::string> known = {"QUIT", "EXIT"};  // tested by the loop before the table
    for (int i = 0; i < command_count; i++) known.insert(command_table[i].name);
    for (const std::string &name : names_in(help_groups())) EXPECT_TRUE(known.count(name)) << name << " in numbra.hlp";
    for (const std::string &name : names_in(man_groups())) EXPECT_TRUE(known.count(name)) << name << " in numbra.1";
}

TEST(CommandDocs, ManualPageGroupsTheCommandsAsTheHelpFile) {
    Groups help = help_groups();
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(man_groups(), help);
}

// The limits the manual page states are the program's own.
TEST(CommandDocs, ManualPageLimitsAreTheProgramsLimits) {
    std::string limits = man_section("LIMITS");
    ASSERT_NE(limits, "");
    EXPECT_NE(limits.find("3 to " + std::to_string(max_precision) + " significant digits"), std::string::npos);
    EXPECT_NE(limits.find("0 to " + std::to_string(record_index_limit(number_record_size)) + ","), std::string::npos);
    // Non-zero values are 0.d... x 10^e with e in min_exponent ... max_exponent:
    // from 1.0 e(min_exponent - 1) to just below 1.0 e(max_exponent).
    EXPECT_NE(limits.find("1.0 e\\-" + std::to_string(-(int64_t)min_exponent + 1) + " to just below 1.0 e" +
                          std::to_string(max_exponent)),
              std::string::npos);
}

// The editing keys: every key of the help file's table is described in the
// manual page too, under the same name, Tab and F1 among them.
TEST(CommandDocs, EditingKeysAreInBothDocuments) {
    std::vector<std::string> help_keys;
    bool inside = false, table = false;
    for (const std::string &line : lines_of("numbra.hlp")) {
        if (line.rfind("11. EDITING KEYS", 0) == 0)
            inside = true;
        else if (line.rfind("12. ", 0) == 0)
            inside = false;
        if (!inside) continue;
        if (line.rfind("  Enter ", 0) == 0) table = true;
        if (table && line.empty()) break;
        if (table && line.size() > 2 && line[2] != ' ')  // not a description's continuation
            help_keys.push_back(line.substr(2, line.find("  ", 2) - 2));
    }
    std::set<std::string> man_keys;
    bool after_tp = false;
    for (const std::string &line : lines_of("numbra.1")) {
        if (line.rfind(".SH", 0) == 0) inside = line == ".SH EDITING KEYS";
        if (!inside) continue;
        if (after_tp) man_keys.insert(unescape_roff(line));
        after_tp = line.rfind(".TP", 0) == 0;
    }
    ASSERT_GE(help_keys.size(), 12u);
    for (const std::string &key : help_keys) EXPECT_TRUE(man_keys.count(key)) << key << " is missing from numbra.1";
    for (const char *key : {"Tab", "F1"})
        EXPECT_NE(std::find(help_keys.begin(), help_keys.end(), key), help_keys.end()) << key;
}

}  // namespace
