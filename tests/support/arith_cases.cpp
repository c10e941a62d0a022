/*
 * Splits each case line at white space into an ArithCase; a line whose fifth field is not -> is
 * dropped, and a file that cannot be opened gives an empty list.
 */
#include "support/arith_cases.h"

#include <fstream>
#include <sstream>

std::vector<ArithCase> load_arith_cases(const std::string &file) {
    std::vector<ArithCase> cases;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/" + file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ArithCase c;
        std::string arrow;
        c.line = number;
        fields >> c.precision >> c.op >> c.y >> c.x >> arrow >> c.result;
        if (arrow == "->") cases.push_back(c);
    }
    return cases;
}
