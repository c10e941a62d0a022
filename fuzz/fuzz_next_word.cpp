// Fuzzes the tokenizer with the command loop's arguments: any line must be
// split into words that fit the word buffer, and every call must advance.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "shell/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string line(reinterpret_cast<const char *>(data), size > 254 ? 254 : size);
    line = line.c_str();  // stop at an embedded NUL, as a C line would
    char word[256];
    char delimiter;
    uint16_t position = 0;
    for (;;) {
        [[maybe_unused]] uint16_t before = position;
        std::memset(word, 0x55, sizeof word);
        if (next_word(1, word, 255, line.c_str(), " \t", "+-*/\\^%", "'\"", '~', &delimiter, &position)) break;
        assert(position > before && position <= line.size());
        assert(std::strlen(word) <= 254);
    }
    return 0;
}
