// Terminal byte sequences to key codes: every sequence the decoder knows,
// the lone ESC decided by a pause, and unknown sequences skipped whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace {
// Bytes as a terminal would send them; '|' stands for a pause longer than
// any wait of the decoder.
struct FedBytes {
    std::string bytes;
    size_t next = 0;
};

int next_fed_byte(void *context, int timeout_ms) {
    FedBytes *fed = static_cast<FedBytes *>(context);
    while (fed->next < fed->bytes.size() && fed->bytes[fed->next] == '|') {
        fed->next++;
        if (timeout_ms >= 0) return byte_timeout;
    }
    if (fed->next >= fed->bytes.size()) return byte_end;
    return (unsigned char)fed->bytes[fed->next++];
}

// Every key decoded from the bytes, up to the end of input.
std::vector<int> decode_all(const std::string &bytes) {
    FedBytes fed{bytes};
    ByteSource source{next_fed_byte, &fed, -1};
    std::vector<int> keys;
    for (int key; (key = decode_key(&source)) >= 0;) keys.push_back(key);
    return keys;
}

struct DecodeCase {
    const char *name;
    std::string bytes;
    std::vector<int> keys;
};

const DecodeCase decode_cases[] = {
    {"plain characters", "a1 ~", {'a', '1', ' ', '~'}},
    {"control keys pass through", "\x01\x02\x05\x08\x0d\x12\x18\x7f", {1, 2, 5, 8, 13, 0x12, 0x18, 0x7f}},
    {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key_up, key_down, key_right, key_left}},
    {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {key_up, key_down, key_right, key_left}},
    {"Home in four forms", "\x1b[H\x1b[1~\x1bOH\x1b[7~", {key_home, key_home, key_home, key_home}},
    {"End in four forms", "\x1b[F\x1b[4~\x1bOF\x1b[8~", {key_end, key_end, key_end, key_end}},
    {"Insert and Delete", "\x1b[2~\x1b[3~", {key_insert, key_delete}},
    {"F1 in three forms", "\x1bOP\x1b[11~\x1b[[A", {key_f1, key_f1, key_f1}},
    {"lone ESC before a pause", "\x1b|a", {key_escape, 'a'}},
    {"ESC at the end of input", "\x1b", {key_escape}},
    {"ESC ESC is Esc, then the second one", "\x1b\x1b[A", {key_escape, key_up}},
    {"ESC and Enter", "\x1b\x0d", {key_escape, key_enter}},
    {"unknown function key skipped", "\x1b[15~a", {'a'}},
    {"modified arrow skipped", "\x1b[1;5Cb", {'b'}},
    {"bracketed paste marks skipped", "\x1b[200~x\x1b[201~", {'x'}},
    {"private sequence with intermediate skipped", "\x1b[?1;2$yc", {'c'}},
    {"unknown SS3 skipped", "\x1bOQd", {'d'}},
    {"unknown console key skipped", "\x1b[[Be", {'e'}},
    {"Alt and a key skipped", "\x1bxy\x1b\x7fz", {'y', 'z'}},
    {"overlong parameters skipped", "\x1b[111111111111111111111111111~f", {'f'}},
    {"sequence cut by a pause dropped", "\x1b[|5", {'5'}},
    {"sequence cut by a control byte", "\x1b[1\x0d", {key_enter}},
    {"sequence cut by the end of input", "\x1b[1", {}},
    {"bytes above 0x7F pass through", "\xc3\xa9", {0xc3, 0xa9}},
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheKeys) { EXPECT_EQ(decode_all(GetParam().bytes), GetParam().keys); }

std::string decode_name(const ::testing::TestParamInfo<DecodeCase> &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, Decode, ::testing::ValuesIn(decode_cases), decode_name);
}  // namespace

namespace {

// A resize reported between keys is a key of its own; one reported inside
// a sequence waits until the sequence is read.
int next_with_resize(void *context, int timeout_ms) {
    FedBytes *fed = static_cast<FedBytes *>(context);
    if (fed->next < fed->bytes.size() && fed->bytes[fed->next] == 'W' && timeout_ms < 0) {
        fed->next++;
        return byte_resized;
    }
    return next_fed_byte(context, timeout_ms);
}

TEST(KeyDecoder, ResizeBetweenKeysIsAKey) {
    FedBytes fed{"aW\x1b[Db"};
    ByteSource source{next_with_resize, &fed, -1};
    std::vector<int> keys;
    for (int key; (key = decode_key(&source)) >= 0;) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<int>{'a', key_window_resized, key_left, 'b'}));
}

}  // namespace
