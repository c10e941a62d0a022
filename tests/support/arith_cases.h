// Reading tests/data/*.txt case files of the form
//     precision op y x -> result
// where y and x are typed numbers and result is the stored form of y op x
// (see stored_form). Blank lines and lines starting with # are skipped.
#pragma once
#include <string>
#include <vector>

struct ArithCase {
    int line;
    int precision;
    std::string op, y, x, result;
};

std::vector<ArithCase> load_arith_cases(const std::string &file);
