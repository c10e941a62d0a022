#!/usr/bin/env python3
"""Writes tests/data/golden.txt: the results of every operator and function
command and of a few time-value-of-money solves, over a table of arguments at
precisions 18, 300 and 1075, printed with every digit (SCI display).

The file pins the program's results bit for bit, so that faster kernels can be
checked against the plain ones: generate it from a build of the plain digit
loops, never from the code being optimised.

    tools/gen_golden.py path/to/numbra [label] > tests/data/golden.txt

Format: "@ P" opens the cases at precision P (each block runs in one numbra
process after "SCI" and "P PREC"); "> LINE" is an input line, followed by
exactly the lines the program printed for it up to the next prompt.
"""
import os
import re
import subprocess
import sys
import tempfile

PRECISIONS = [18, 300, 1075]

# Arguments are words typed before the command; some are computed in the
# session (2 SQRT, 7 \, PI) so that they carry every digit of the precision.
GENERAL = ["0", "1", "2", "0.5", "'-0.5'", "3 SQRT", "2 SQRT CHS", "10", "1E-7", "123.456",
           "7 \\", "PI", "PI CHS", "1E300", "9.99"]
PAIRS = [("2 SQRT", "3 SQRT"), ("7 \\", "2 SQRT CHS"), ("123456789.123", "0.000987"),
         ("5", "0"), ("'-7'", "3"), ("7", "'-3'"), ("'-7'", "'-3'"), ("7.5", "2"),
         ("PI", "E"), ("1", "3"), ("2", "3"), ("0", "5"), ("1E999999999", "10"),
         ("1E-999999999", "10"), ("2 SQRT 1E20 *", "3 SQRT"), ("3 SQRT", "2 SQRT 1E-20 *"),
         ("200", "15"), ("99999.99999", "99999.99998"), ("1E-30", "1")]
POWER_PAIRS = [("2", "0.5"), ("2", "10"), ("'-2'", "3"), ("'-2'", "'-2'"), ("'-8'", "0.5"),
               ("PI", "E"), ("10", "'-3'"), ("1.0001", "12345"), ("0", "5"), ("5", "0"),
               ("3 SQRT", "2 SQRT"), ("1", "1E9"), ("0.5", "100.5")]

UNARY = {
    "SQR": GENERAL,
    "INT": ["2.7", "'-2.7'", "0.5", "PI 1E10 *", "0", "2 SQRT CHS", "1E300", "1E-5"],
    "FRACT": ["2.7", "'-2.7'", "0.5", "PI 1E10 *", "0", "2 SQRT CHS", "1E300", "1E-5"],
    "CHS": ["0", "2 SQRT", "'-3'"],
    "ABS": ["0", "2 SQRT CHS", "3"],
    "SQRT": ["2", "4", "2.25", "1E-7", "PI", "0", "'-4'", "10", "1E999999999", "0.5", "7 \\"],
    "\\": ["3", "7", "'-2'", "0", "PI", "2 SQRT"],
    "FACT": ["0", "1", "2", "3", "10", "100", "449", "1000", "2.5", "'-3'", "1000000"],
    "LN": ["2", "10", "0.5", "3 SQRT", "1E-300", "1E300", "9.99", "1.00002", "1", "0", "'-1'", "PI"],
    "LOG": ["2", "10", "100", "0.5", "3 SQRT", "1E-300", "9.99", "1", "0", "PI"],
    "EXPE": ["0.5", "'-0.5'", "1", "'-1'", "2.5", "2 SQRT", "1E-20", "100", "'-100'", "1E9",
             "123.456", "20000000.5"],
    "EXP10": ["0.5", "'-0.5'", "3", "'-2'", "2.5", "2 SQRT", "1E-20", "123.456", "1E9", "'-1E9'"],
    "SIN": ["0", "1", "'-1'", "0.5", "10", "'-10'", "0.7854", "0.78", "PI 4 /", "3 SQRT", "100",
            "999999999", "1E9", "1E-10"],
    "COS": ["0", "1", "'-1'", "0.5", "10", "'-10'", "0.7854", "PI 2 /", "3 SQRT", "100", "1E-10"],
    "TAN": ["0", "1", "'-1'", "0.5", "10", "PI 4 /", "3 SQRT", "1.5", "1E-10"],
    "ASIN": ["0", "0.5", "'-0.5'", "1", "'-1'", "2 SQRT \\", "0.999", "1E-10", "2", "0.1"],
    "ACOS": ["0", "0.5", "'-0.5'", "1", "'-1'", "2 SQRT \\", "0.999", "1E-10", "2", "0.9999999"],
    "ATAN": ["0", "1", "'-1'", "0.5", "2", "'-2'", "3 SQRT", "1E10", "1E-10", "0.001"],
}
BINARY = ["+", "-", "*", "/", "%", "MOD"]
CONSTANTS = ["PI", "E"]
# Time value of money: a line that sets the modes and four variables, then
# the command that solves for the fifth.
TVM = [
    ("CLST CLRF 12 CF 12 PF 360 N 7.5 I 100000 PV 0 FV", "PMT"),
    ("CLST CLRF 10 N '-1000' PV 0 PMT 2000 FV", "I"),
    ("CLST CLRF 12 CF 12 PF 6 I 10000 PV '-200' PMT 0 FV", "N"),
    ("CLST CLRF BE 1 CF 1 PF 25 N 4.75 I 1200 PMT '-30000' FV", "PV"),
    ("CLST CLRF CD 4 CF 12 PF 60 N '-5000' PV 0 PMT 7000 FV", "I"),
    ("CLST CLRF 2 CF 52 PF 104 N '-1000' PV '-50' PMT 6500 FV", "I"),
    ("CLST CLRF 6 CF 4 PF 17.5 N 0.125 I 250 PV '-33.3' PMT", "FV"),
]


def case_lines():
    lines = []
    for c in CONSTANTS:
        lines.append(f"CLST {c}")
    for op in BINARY:
        for y, x in PAIRS:
            lines.append(f"CLST {y} {x} {op}")
    for y, x in POWER_PAIRS:
        lines.append(f"CLST {y} {x} ^")
    for cmd, args in UNARY.items():
        for a in args:
            lines.append(f"CLST {a} {cmd}")
    return lines


PROMPT = re.compile(r"^\d+> (.*)$")


def run_block(binary, precision, lines):
    """Runs one session; returns the output lines printed after each case line."""
    cases = []
    for line in lines:
        if isinstance(line, tuple):
            cases.extend(line)
        else:
            cases.append(line)
    text = "SCI\n%d PREC\n" % precision + "".join(c + "\n" for c in cases)
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([binary], input=text.encode(), stdout=subprocess.PIPE, cwd=d,
                             check=True, timeout=3600).stdout.decode("latin-1")
    # Split at the prompt lines (the prompt followed by the echoed input).
    chunks, current, echoed = [], None, []
    for raw in out.split("\n"):
        m = PROMPT.match(raw)
        if m:
            if current is not None:
                chunks.append(current)
            echoed.append(m.group(1))
            current = []
        elif current is not None:
            current.append(raw)
    if current is not None:
        chunks.append(current)
    inputs = ["SCI", "%d PREC" % precision] + cases
    assert echoed[:len(inputs)] == inputs, "echoed input differs"
    return list(zip(inputs, chunks))[2:]


def main():
    binary = os.path.abspath(sys.argv[1])
    label = sys.argv[2] if len(sys.argv) > 2 else "plain digit kernels"
    print("# Results of every operator and function command and of a few time-value-of-money")
    print("# solves at precisions 18, 300 and 1075, every digit shown (SCI).")
    print(f"# Generated by tools/gen_golden.py from {label}.")
    print("# \"@ P\": cases at precision P, one session; \"> LINE\": an input line, then its output.")
    for p in PRECISIONS:
        print(f"@ {p}")
        lines = case_lines()
        tvm = [(setup, solve) for setup, solve in TVM]
        results = run_block(binary, p, lines + tvm)
        for line, output in results:
            print(f"> {line}")
            for o in output:
                print(o)


if __name__ == "__main__":
    main()
