// The command table: every command's name (at most five characters) and its
// handler, searched in table order, ignoring case. A new command is one row.
#pragma once

using CommandHandler = void (*)();

struct Command {
    char name[6];
    CommandHandler handler;
};

extern const Command command_table[];
extern const int command_count;

// The handler for a word, or nullptr when no name matches.
CommandHandler find_command(const char *word);
