// Fuzzes number entry: any word either parses into a normalised W0 or is
// refused with one message; at precisions from 3 to 1075.
#include <cassert>
#include <cstdint>
#include <string>

#include "arith/number.h"
#include "arith/precision.h"
#include "io/number_entry.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::string sink;
    console_capture(&sink);
    if (size == 0) return 0;
    static const int16_t precisions[] = {3, 18, 40, 1075};
    set_precision(precisions[data[0] % 4]);
    std::string word(reinterpret_cast<const char *>(data + 1), size - 1 > 254 ? 254 : size - 1);
    word = word.c_str();
    sink.clear();
    if (parse_number(word.c_str())) {
        assert(work_is_normal(0));
        assert(W0.count <= precision);
        assert(W0.count == 0 || (W0.exponent >= -999999998 && W0.exponent <= 1000000000));
        assert(sink.empty());
    } else {
        assert(!sink.empty() && sink.back() == '\n');
    }
    return 0;
}
