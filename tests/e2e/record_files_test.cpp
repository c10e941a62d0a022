// The record files of a running calculator, read from disk while it waits at
// its prompt: how many records STACK.VAR and REG.VAR hold after the stack and
// register commands, and what happens when a file may not grow (a file size
// limit set in the child before it starts): the command that needed the room
// says so, nothing already there is lost, and the program still quits cleanly.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "support/e2e_support.h"

namespace {

constexpr long record_size = 1083;

struct FileState {
    long length = -1;  // bytes, -1 when the file cannot be read
    long header = -1;  // the record count in the header
};

FileState file_state(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string b = s.str();
    FileState f;
    if (!in && b.empty()) return f;
    f.length = (long)b.size();
    if (b.size() >= 4) {
        uint32_t u = 0;
        for (int i = 0; i < 4; i++) u |= (uint32_t)(uint8_t)b[i] << (8 * i);
        f.header = (int32_t)u;
    }
    return f;
}

// A file of `records` records: the header says so and the length matches.
::testing::AssertionResult holds_records(const std::string &path, long records) {
    FileState f = file_state(path);
    if (f.header == records && f.length == 7 + records * record_size) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": header " << f.header << ", length " << f.length << ", expected "
                                         << records << " records (" << 7 + records * record_size << " bytes)";
}

// Sends one input line and waits for the prompt that follows it; returns
// what the calculator printed after echoing the line.
std::string step(RunningNumbra &p, const std::string &line) {
    size_t from = p.output.size();
    send_input(p, line + "\n");
    for (int waited = 0; waited < 10000; waited += 20) {
        std::string part = p.output.substr(from);
        size_t n = part.size();
        // A prompt is digits, '>' and a blank at the end of the output.
        if (n >= 3 && part.compare(n - 2, 2, "> ") == 0 && isdigit((unsigned char)part[n - 3])) {
            EXPECT_EQ(part.rfind(line + "\n", 0), 0u) << part;
            return part.substr(part.find('\n') + 1);
        }
        struct pollfd fd = {p.out, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0) {
            char buf[4096];
            ssize_t r = read(p.out, buf, sizeof buf);
            if (r <= 0) break;
            p.output.append(buf, (size_t)r);
        }
    }
    ADD_FAILURE() << "no prompt after " << line << "; output so far: " << p.output.substr(from);
    return p.output.substr(from);
}

}  // namespace

TEST(RecordFiles, RegisterFileHoldsRegistersUpToTheHighestTouched) {
    std::string dir = new_temp_dir();
    std::string reg = dir + "/REG.VAR", stack = dir + "/STACK.VAR";
    RunningNumbra p = start_numbra(dir);
    ASSERT_TRUE(wait_for_output(p, "0> "));
    EXPECT_TRUE(holds_records(reg, 0));
    EXPECT_TRUE(holds_records(stack, 0));

    // Reading register 5 right after start-up appends registers 0 ... 5.
    EXPECT_EQ(step(p, "5 RCL"), "     0.00\n1> ");
    EXPECT_TRUE(holds_records(reg, 6));
    EXPECT_TRUE(holds_records(stack, 1));

    // Registers inside the file, a clear and a refused number: no growth.
    EXPECT_EQ(step(p, "3 RCL 2 STO CLRG"), "     0.00\n1> ");
    EXPECT_TRUE(holds_records(reg, 6));
    EXPECT_EQ(step(p, "5000000 RCL"), "** Argument Invalid **\n     5,000,000.00\n2> ");
    EXPECT_EQ(step(p, "1982902 STO"), "** Argument Invalid **\n     1,982,902.00\n3> ");
    EXPECT_TRUE(holds_records(reg, 6));
    EXPECT_EQ(step(p, "CLST"), "\n0> ");

    // A range grows the file to its highest register, read or written.
    EXPECT_EQ(step(p, "1.00902 VIEW"), "1 => 0.00\n3 => 0.00\n5 => 0.00\n7 => 0.00\n9 => 0.00\n\n\n0> ");
    EXPECT_TRUE(holds_records(reg, 10));
    EXPECT_EQ(step(p, "1 2 3 20.02502 STOM"), "\n0> ");  // registers 20, 22 and 24
    EXPECT_TRUE(holds_records(reg, 25));
    EXPECT_EQ(step(p, "30.03 RCLM 25.001 RCLM DROP"), "     0.00\n1> ");
    EXPECT_TRUE(holds_records(reg, 31));

    // The stack file grows with the deepest stack and never shrinks.
    EXPECT_EQ(step(p, "CLST 1 2 3 4 5 6 7 8 9 10 11 12 DUP OVER 0 PICK"), "     12.00\n15> ");
    EXPECT_TRUE(holds_records(stack, 15));
    EXPECT_EQ(step(p, "CLST 1"), "     1.00\n1> ");
    EXPECT_TRUE(holds_records(stack, 15));

    EXPECT_EQ(finish_numbra(p), 0);
    EXPECT_FALSE(path_exists(reg));
    EXPECT_FALSE(path_exists(stack));
    remove_temp_dir(dir);
}

TEST(RecordFiles, FileThatMayNotGrowIsReportedAndNothingIsLost) {
    // Each file may hold four records.
    const long limit = 7 + 4 * record_size;
    std::string dir = new_temp_dir();
    std::string reg = dir + "/REG.VAR", stack = dir + "/STACK.VAR";
    RunningNumbra p = start_numbra(dir, {}, (long long)limit);
    ASSERT_TRUE(wait_for_output(p, "0> "));
    const std::string stack_full = "** Disk error on STACK.VAR: File too large **\n";
    const std::string registers_full = "** Disk error on REG.VAR: File too large **\n";

    EXPECT_EQ(step(p, "0 3 STO 1 2 3 4"), "     4.00\n4> ");
    EXPECT_TRUE(holds_records(stack, 4));
    EXPECT_TRUE(holds_records(reg, 4));

    // Pushes past the fourth entry: a number (the rest of its line is
    // dropped, as after any word that could not be entered), DUP, OVER.
    EXPECT_EQ(step(p, "5 DROP"), stack_full + "     4.00\n4> ");
    EXPECT_EQ(step(p, "DUP"), stack_full + "     4.00\n4> ");
    EXPECT_EQ(step(p, "OVER"), stack_full + "     4.00\n4> ");

    // Registers past the fourth: the register number stays on the stack.
    EXPECT_EQ(step(p, "+ 4 RCL"), registers_full + "     4.00\n4> ");
    EXPECT_EQ(step(p, "DROP 9 STO"), registers_full + "     9.00\n4> ");
    EXPECT_EQ(step(p, "DROP 1.009 VIEW"), registers_full + "     1.01\n4> ");
    // Four pushes would need seven stack records: the control number stays.
    EXPECT_EQ(step(p, "DROP 0.003 RCLM"), stack_full + "     0.00\n4> ");
    EXPECT_EQ(step(p, "SHOWS"), "0=> 0.00\n1=> 7.00\n2=> 2.00\n3=> 1.00\n\n     0.00\n4> ");
    EXPECT_TRUE(holds_records(stack, 4));
    EXPECT_TRUE(holds_records(reg, 4));

    // What fits still works, and the records written before are intact.
    EXPECT_EQ(step(p, "DROP 1.003 STOM 0.003 VIEW"), "0 => 0.00\n1 => 7.00\n2 => 2.00\n3 => 1.00\n\n\n0> ");
    EXPECT_EQ(step(p, "0.003 RCLM + + +"), "     10.00\n1> ");

    std::string err;
    EXPECT_EQ(finish_numbra(p, &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(path_exists(reg));
    EXPECT_FALSE(path_exists(stack));
    remove_temp_dir(dir);
}
