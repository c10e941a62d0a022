// The program's results against tests/data/golden.txt, which holds every
// operator and function command and a few time-value-of-money solves at
// precisions 18, 300 and 1075 with every digit, as the plain digit kernels
// computed them (tools/gen_golden.py). The file's blocks are cut into chunks
// of cases, each run through the real program in one session, so that the
// chunks run in parallel; every case must print exactly what the file says.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2e_support.h"

namespace {

struct GoldenCase {
    int line = 0;  // line of the "> " line in the file
    std::string input;
    std::vector<std::string> output;
};

struct GoldenChunk {
    int precision = 0;
    int first_line = 0;
    std::vector<GoldenCase> cases;
};

constexpr size_t cases_per_chunk = 25;

std::vector<GoldenChunk> load_golden() {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/golden.txt");
    std::vector<GoldenChunk> chunks;
    std::string text;
    int precision = 0, number = 0;
    while (std::getline(in, text)) {
        number++;
        if (text.rfind("#", 0) == 0 && precision == 0) continue;
        if (text.rfind("@ ", 0) == 0) {
            precision = std::stoi(text.substr(2));
            chunks.push_back({precision, number + 1, {}});
        } else if (text.rfind("> ", 0) == 0) {
            if (chunks.back().cases.size() == cases_per_chunk) chunks.push_back({precision, number, {}});
            chunks.back().cases.push_back({number, text.substr(2), {}});
        } else if (!chunks.empty() && !chunks.back().cases.empty()) {
            chunks.back().cases.back().output.push_back(text);
        }
    }
    return chunks;
}

// Splits piped-mode output at the prompt lines ("N> " and the echoed input);
// gives the echoed inputs and the lines printed after each.
void split_at_prompts(const std::string &out, std::vector<std::string> &inputs,
                      std::vector<std::vector<std::string>> &outputs) {
    size_t start = 0;
    bool seen_prompt = false;
    while (start <= out.size()) {
        size_t end = out.find('\n', start);
        std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t digits = 0;
        while (digits < line.size() && isdigit((unsigned char)line[digits])) digits++;
        if (digits > 0 && line.compare(digits, 2, "> ") == 0) {
            inputs.push_back(line.substr(digits + 2));
            outputs.emplace_back();
            seen_prompt = true;
        } else if (seen_prompt && !(end == std::string::npos && line.empty())) {
            outputs.back().push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void PrintTo(const GoldenChunk &c, std::ostream *os) {
    *os << "precision " << c.precision << " from golden.txt:" << c.first_line;
}

class Golden : public ::testing::TestWithParam<GoldenChunk> {};

TEST_P(Golden, ResultsUnchanged) {
    const GoldenChunk &chunk = GetParam();
    std::string input = "SCI\n" + std::to_string(chunk.precision) + " PREC\n";
    for (const GoldenCase &c : chunk.cases) input += c.input + "\n";
    RunResult r = run_numbra(input, {}, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> inputs;
    std::vector<std::vector<std::string>> outputs;
    split_at_prompts(r.out, inputs, outputs);
    ASSERT_GE(inputs.size(), chunk.cases.size() + 2);
    for (size_t i = 0; i < chunk.cases.size(); i++) {
        const GoldenCase &c = chunk.cases[i];
        ASSERT_EQ(inputs[i + 2], c.input) << "golden.txt:" << c.line;
        EXPECT_EQ(outputs[i + 2], c.output)
            << "golden.txt:" << c.line << " precision " << chunk.precision << ": " << c.input;
    }
}

std::string chunk_name(const ::testing::TestParamInfo<GoldenChunk> &info) {
    return "p" + std::to_string(info.param.precision) + "_line" + std::to_string(info.param.first_line);
}

INSTANTIATE_TEST_SUITE_P(File, Golden, ::testing::ValuesIn(load_golden()), chunk_name);

}  // namespace
