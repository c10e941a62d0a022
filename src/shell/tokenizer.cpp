#include "shell/tokenizer.h"

#include <cstddef>

int16_t char_index(char c, const char *set) {
    if (c == '\0') return -1;
    for (int16_t i = 0; set[i]; i++)
        if (set[i] == c) return i;
    return -1;
}

namespace {
enum TokenState { before_word = 0, in_word = 1, in_quotes = 2, after_word = 3 };

struct Tokenizer {
    TokenState state = before_word;
    char open_quote = 0;
    uint16_t length = 0;
    int fold_mode;
    char *word;
    int word_size;
};
}  // namespace

// The character classes of the three sets, looked up by table: the table is
// built for the sets of the last call and rebuilt only when they change. A
// character in more than one set takes the first of operator, quote and
// whitespace, the order in which the word loop tests them.
enum CharClass : uint8_t { class_other = 0, class_operator, class_quote, class_whitespace };

namespace {
constexpr int max_cached_set = 32;

struct ClassTable {
    uint8_t of[256] = {};
    char sets[3][max_cached_set + 1] = {};
    bool built = false;
};
}  // namespace

static ClassTable class_table;

static bool set_is(const char *cached, const char *set) {
    for (int i = 0; i <= max_cached_set; i++) {
        if (cached[i] != set[i]) return false;
        if (set[i] == '\0') return true;
    }
    return false;
}

static size_t set_length(const char *set) {
    size_t n = 0;
    while (set[n] != '\0') n++;
    return n;
}

// The table for these sets, or nullptr when a set is too long to cache.
static const uint8_t *classes_for(const char *operators, const char *quotes, const char *whitespace) {
    ClassTable &t = class_table;
    const char *sets[3] = {operators, quotes, whitespace};
    for (const char *set : sets)
        if (set_length(set) > (size_t)max_cached_set) return nullptr;
    if (t.built && set_is(t.sets[0], operators) && set_is(t.sets[1], quotes) && set_is(t.sets[2], whitespace))
        return t.of;
    for (uint8_t &c : t.of) c = class_other;
    static const CharClass kinds[3] = {class_operator, class_quote, class_whitespace};
    for (int k = 2; k >= 0; k--) {  // the first set's class wins, so it is written last
        for (const char *p = sets[k]; *p != '\0'; p++) t.of[(unsigned char)*p] = kinds[k];
        int i = 0;
        for (; sets[k][i] != '\0'; i++) t.sets[k][i] = sets[k][i];
        t.sets[k][i] = '\0';
    }
    t.built = true;
    return t.of;
}

static CharClass class_of(const uint8_t *table, char c, const char *operators, const char *quotes,
                          const char *whitespace) {
    if (c == '\0') return class_other;
    if (table) return (CharClass)table[(unsigned char)c];
    if (char_index(c, operators) >= 0) return class_operator;
    if (char_index(c, quotes) >= 0) return class_quote;
    if (char_index(c, whitespace) >= 0) return class_whitespace;
    return class_other;
}

static bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '.'; }
static bool is_sign(char c) { return c == '+' || c == '-'; }

static char fold(int mode, char c) {
    if (mode == fold_upper && c >= 'a' && c <= 'z') return (char)(c - 'a' + 'A');
    if (mode == fold_lower && c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
    return c;
}

// Stores c at the end of the word while there is room (folded outside
// quotes); a character that does not fit is consumed but not stored.
static void append_word_char(Tokenizer &t, char c) {
    if (t.length < t.word_size - 1) {
        t.word[t.length] = t.state == in_quotes ? c : fold(t.fold_mode, c);
        t.length++;
    }
}

static char upper(char c) { return fold(fold_upper, c); }

int16_t next_word(int fold_mode, char *word, int word_size, const char *line, const char *whitespace,
                  const char *operators, const char *quotes, char escape, char *delimiter, uint16_t *position) {
    *delimiter = '\0';
    uint16_t pos = *position;
    if (line[pos] == '\0') return 1;
    Tokenizer t;
    t.fold_mode = fold_mode;
    t.word = word;
    t.word_size = word_size;
    const uint8_t *table = classes_for(operators, quotes, whitespace);
    bool done = false;
    while (!done && line[pos] != '\0') {
        char c = line[pos];
        char n = line[pos + 1];
        CharClass kind = class_of(table, c, operators, quotes, whitespace);
        if (kind == class_operator) {
            switch (t.state) {
            case before_word:
            case in_word:
                // A sign belongs to the word when it starts a number, or is
                // the exponent's sign right after an E; any other operator
                // ends the word.
                if (is_sign(c) && is_number_start(n) &&
                    (t.state == before_word || (t.length > 0 && upper(t.word[t.length - 1]) == 'E'))) {
                    append_word_char(t, c);
                } else {
                    *delimiter = c;
                    done = true;
                }
                pos++;
                break;
            case in_quotes:
                append_word_char(t, c);
                pos++;
                break;
            case after_word: done = true; break;
            }
        } else if (kind == class_quote) {
            switch (t.state) {
            case before_word:
                t.open_quote = c;
                t.state = in_quotes;
                pos++;
                break;
            case in_quotes:
                if (c == t.open_quote) {
                    t.state = after_word;
                    t.open_quote = 0;
                } else {
                    append_word_char(t, c);
                }
                pos++;
                break;
            default:
                *delimiter = c;
                done = true;
                break;
            }
        } else if (kind == class_whitespace) {
            switch (t.state) {
            case in_word:
                t.state = after_word;
                *delimiter = c;
                pos++;
                break;
            case in_quotes:
                append_word_char(t, c);
                pos++;
                break;
            default: pos++; break;
            }
        } else if (c == escape && n == '\0') {
            // An escape at the very end of the line is taken as itself, in any state.
            *delimiter = '\0';
            append_word_char(t, c);
            pos++;
            done = true;
        } else if (c == escape) {
            switch (t.state) {
            case before_word:
                t.state = in_word;  // examine the same escape again in a word
                break;
            case in_word:
            case in_quotes:
                pos++;
                append_word_char(t, n);
                pos++;
                break;
            case after_word: done = true; break;
            }
        } else {
            switch (t.state) {
            case before_word:
                t.state = in_word;
                append_word_char(t, c);
                pos++;
                break;
            case after_word: done = true; break;
            default:
                append_word_char(t, c);
                pos++;
                break;
            }
        }
    }
    word[t.length < word_size ? t.length : word_size - 1] = '\0';
    *position = pos;
    return 0;
}
