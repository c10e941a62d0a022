// The tokenizer: splits an input line into words. Whitespace separates words,
// an operator character ends a word (and is reported as its delimiter), quotes
// group characters into one word without case folding, and the escape
// character takes the next character literally.
#pragma once
#include <cstdint>

enum FoldMode { fold_keep = 0, fold_upper = 1, fold_lower = 2 };

// Index of c in the NUL-terminated set, or -1; NUL itself is never found.
int16_t char_index(char c, const char *set);

// Reads the next word from line at *position (advanced past what was read).
// Returns 1 when the line is already at its end (word untouched, delimiter
// NUL), otherwise 0 with a word, which may be empty, and the character that
// ended it (or NUL) in *delimiter.
int16_t next_word(int fold_mode, char *word, int word_size, const char *line, const char *whitespace,
                  const char *operators, const char *quotes, char escape, char *delimiter, uint16_t *position);
