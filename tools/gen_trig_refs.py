#!/usr/bin/env python3
"""Reference values of SIN, COS, TAN, ASIN, ACOS and ATAN from `bc -l`.

Writes tests/data/trig_refs.txt. Each value is computed at two bc scales
(REF_DIGITS + a margin, and 40 digits more) and kept only when both agree in
their first REF_DIGITS significant digits; it is written truncated, never
rounded, in the form [-]0.DIGITSeEXPONENT.

Lines:
    @P,Q,... FUNC ARG -> REF   the case runs at precisions P, Q, ...; a
                               precision written with a trailing L (1075L)
                               only in the long run (NUMBRA_LONG=ON)

The fixed arguments are typed numbers of at most 18 digits (leading zeros
count), so that they can be typed at every precision; they reach every
branch of the routines. At 1075 digits the default run takes only the
subset in AT_1075 (each branch once), the long run all of them. Each
precision adds a few seeded random arguments with that many significant
digits (seed in the header) and, for ASIN and ACOS, two arguments near 1.

Usage: tools/gen_trig_refs.py [output]   (needs bc; takes about a minute)
"""
import concurrent.futures
import decimal
import os
import random
import subprocess
import sys

REF_DIGITS = 1100
PRECISIONS = (18, 50, 300, 1075)
SEED = 20261222
RANDOM_PER_FUNCTION = 3

SIN_COS_TAN_ARGS = [
    "1E-7", "0.001", "0.5", "-0.5", "0.78", "-0.78", "0.7853", "0.7854", "-0.7854",
    "1", "-1", "1.5707963", "1.5707963267949", "2", "3", "3.14159", "-3.14159",
    "3.14159265358979", "4.7", "6.2831853",
    "9.99", "-9.99", "9.9999", "10", "-10", "10.5", "12.566", "100", "355", "-355",
    "710", "1234.5678", "-98765.4321", "314159.265", "123456789", "500000000.5",
    "987654321.123456789", "999999999", "-999999999",
]
SIN_COS_TAN = {
    "SIN": SIN_COS_TAN_ARGS,
    "COS": SIN_COS_TAN_ARGS,
    "TAN": SIN_COS_TAN_ARGS,
}
ASIN_ACOS_ARGS = [
    "1E-30", "1E-7", "0.001", "0.0999", "0.1", "0.25", "0.5", "-0.5", "0.7071",
    "0.8660254", "0.9", "0.99", "-0.99", "0.999999", "0.9999999", "-0.9999999",
    "0.995", "0.99999999999999999", ".999999999999999999", "-.999999999999999999",
    ".123456789012345678", "-1", "1",
]
ATAN_ARGS = [
    "1E-30", "1E-7", "0.001", "0.1", "0.5", "0.9999", "1", "-1", "1.0001", "2", "-2",
    "10", "57.29", "1000", "12345.6789", "1E6", "999999999", "1E18", "-1E18",
    "1E100", "1E300", "-1E300", "1E1000",
]
FIXED = dict(SIN_COS_TAN, ASIN=ASIN_ACOS_ARGS, ACOS=ASIN_ACOS_ARGS, ATAN=ATAN_ARGS)

# Fixed arguments run at 1075 digits by default: one per branch.
SIN_COS_TAN_1075 = ["1E-7", "0.78", "0.7854", "-1", "6.2831853", "9.9999", "10", "-355", "999999999"]
ASIN_ACOS_1075 = ["1E-7", "0.5", "-0.5", "0.995", "0.9999999", "-1", "1"]
AT_1075 = dict(SIN=SIN_COS_TAN_1075, COS=SIN_COS_TAN_1075, TAN=SIN_COS_TAN_1075,
               ASIN=ASIN_ACOS_1075, ACOS=ASIN_ACOS_1075,
               ATAN=["1E-7", "0.5", "1", "-2", "1E6", "1E300", "1E1000"])


def bc_number(arg):
    """A typed number as a bc expression."""
    mantissa, _, exponent = arg.upper().partition("E")
    return f"({mantissa}*10^({exponent or 0}))" if exponent else f"({mantissa})"


def bc_expression(func, x):
    pi = "(4*a(1))"
    return {
        "SIN": f"s({x})",
        "COS": f"c({x})",
        "TAN": f"s({x})/c({x})",
        # |x| < 1 here; the endpoints are written as the angles themselves.
        "ASIN": f"a({x}/sqrt(1-({x})^2))",
        "ACOS_POS": f"a(sqrt(1-({x})^2)/({x}))",
        "ACOS_NEG": f"{pi}+a(sqrt(1-({x})^2)/({x}))",
        "ATAN": f"a({x})",
    }[func]


def expression_for(func, arg):
    x = bc_number(arg)
    v = decimal.Decimal(arg)
    if func in ("ASIN", "ACOS") and v.copy_abs() == 1:
        if func == "ASIN":
            return f"{'-' if v < 0 else ''}2*a(1)"
        return "0" if v > 0 else "4*a(1)"
    if func == "ACOS":
        return bc_expression("ACOS_POS" if v > 0 else "ACOS_NEG", x)
    return bc_expression(func, x)


def run_bc(expression, scale):
    text = f"scale={scale}\n{expression}\n"
    env = dict(os.environ, BC_LINE_LENGTH="0")
    out = subprocess.run(["bc", "-l"], input=text, capture_output=True, text=True, env=env, check=True)
    return out.stdout.strip()


def significant(value, digits):
    """bc's decimal text -> (sign, first `digits` significant digits, exponent)."""
    sign = "-" if value.startswith("-") else ""
    value = value.lstrip("-")
    whole, _, frac = value.partition(".")
    whole = whole.lstrip("0")
    if whole:
        all_digits, exponent = whole + frac, len(whole)
    else:
        stripped = frac.lstrip("0")
        exponent = -(len(frac) - len(stripped))
        all_digits = stripped
    if not all_digits.strip("0"):
        return "", "0", 0
    return sign, all_digits[:digits], exponent


def reference(func, arg):
    expression = expression_for(func, arg)
    if expression == "0":
        return "0"
    # x^2 of a long x near 1 needs all its digits before 1 - x^2 cancels them.
    scale = REF_DIGITS + 60 + 2 * sum(ch.isdigit() for ch in arg)
    while True:
        a = significant(run_bc(expression, scale), REF_DIGITS)
        b = significant(run_bc(expression, scale + 40), REF_DIGITS)
        if a == b and len(a[1]) == REF_DIGITS:
            sign, digits, exponent = a
            return f"{sign}0.{digits}e{exponent}"
        scale += 200  # a small result needs more digits after the point


def near_one_arguments(p):
    """x = 0.99...9 with p nines and with p/2 nines then other digits: the
    arccosine is then near 10^(-p/2) and 10^(-p/4)."""
    half = "." + "9" * (p // 2) + "1234567890" * p
    return ["." + "9" * p, half[: p + 1]]


def random_argument(rng, func, p):
    digits = str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(p - 1))
    digits = digits.rstrip("0") or "1"
    sign = "-" if rng.random() < 0.5 else ""
    if func in ("SIN", "COS", "TAN"):
        exponent = rng.randint(-2, 9)      # 0.001 <= |x| < 10^9
    elif func in ("ASIN", "ACOS"):
        exponent = rng.choice([0, 0, 0, -1, -3])
    else:
        exponent = rng.randint(-5, 12)
    # d.ddd...E(exponent - 1): no leading zero, which would count as a typed digit.
    return f"{sign}{digits[0]}.{digits[1:]}E{exponent - 1}"


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "trig_refs.txt")
    rng = random.Random(SEED)
    every = ",".join(map(str, PRECISIONS))
    cases = []
    for func, args in FIXED.items():
        for arg in args:
            where = every if arg in AT_1075[func] else every + "L"
            cases.append((where, func, arg))
    for p in PRECISIONS:
        for func in FIXED:
            cases += [(str(p), func, random_argument(rng, func, p)) for _ in range(RANDOM_PER_FUNCTION)]
        for func in ("ASIN", "ACOS"):
            cases += [(str(p), func, arg) for arg in near_one_arguments(p)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        refs = list(pool.map(lambda c: reference(c[1], c[2]), cases))
    with open(out_path, "w") as f:
        f.write("# Generated by tools/gen_trig_refs.py from bc -l; do not edit.\n")
        f.write(f"# {REF_DIGITS} significant digits, truncated; random arguments seeded with {SEED}.\n")
        f.write("# @PRECISIONS FUNC ARG -> REF; a precision ending in L runs only with NUMBRA_LONG=ON.\n")
        for (where, func, arg), ref in zip(cases, refs):
            f.write(f"@{where} {func} {arg} -> {ref}\n")


if __name__ == "__main__":
    main()
