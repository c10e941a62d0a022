#!/usr/bin/env python3
"""Reference values for the elementary functions, from Python's decimal at
40 digits beyond the precision (math.factorial for exact factorials).

Each line reads `precision FUNC arguments... R value`: the arguments are
typed numbers (for ^ the base, then the exponent), value is the true result
in the number model 0.DIGITSeEXPONENT (value 0.DIGITS x 10^EXPONENT), cut
after precision + 12 significant digits, or 0. R is `=` when the true result
has at most `precision` significant digits (the calculator must give it
exactly) and `~` otherwise (it must lie within 2 units of the last stored
digit). Arguments reach every branch of each routine; a few more per
function and precision are drawn at random from the printed seed.

usage: tools/gen_function_refs.py SEED > tests/data/function_refs.txt
"""
import math
import random
import sys
from decimal import Decimal, Context, ROUND_DOWN, Inexact

PRECISIONS = (18, 50, 300, 1075)
EXTRA = 12

# Fixed arguments per function: each reaches a branch or a boundary.
FIXED = {
    "SQRT": ["2", "3", "0.5", "10", "4", "2.25", "1E-7", "1E999999999", "9.87654321E-500",
             "123456789", "0.0001", "99", "1E-999999998", "0.999999999", "1.000000001"],
    "\\": ["3", "7", "-9.87", "1E-20", "0.3", "1.5", "-1E999999999", "998001"],
    "FACT": ["0", "1", "2", "3", "10", "20", "25", "100", "170", "449", "1000"],
    "LN": ["2", "3", "9.99", "1.00002", "10", "1", "0.5", "1E-7", "0.7854", "1E999999999",
           "1E-999999998", "123.456", "1.000000001", "1.2", "1.19999", "9.999999", "0.9", "0.99",
           "0.999999999", "0.99999", "0.99998", "2.7182818", "1E5", "7.5E-300"],
    "LOG": ["1", "10", "100", "1E5", "1E-5", "2", "0.001", "1E999999999", "1E-999999998",
            "5E-300", "3.16227766", "0.999999999", "1.000000001", "1E17", "50", "0.5"],
    "EXPE": ["0", "1", "-1", "0.5", "1E-7", "1E-8", "9.9E-8", "2.5", "-2.5", "10.75", "-10.75",
             "100.1", "1000.001", "0.7854", "1E-30", "23.02585092994", "12345.678", "-12345.678",
             "0.999999", "-0.000001", "3", "20", "-20", "1000000.5", "0.1",
             "123456789.5", "-99999999.25", "999999999", "500000000", "-500000000.123", "10000000",
             "9999999.5"],
    "EXP10": ["0", "3", "-2", "0.5", "-0.5", "2.5", "1E-7", "0.30103", "123.456", "-123.456",
              "999999999", "-999999999", "0.123456789", "-0.0001", "7.77",
              "400000000.5", "-400000000.5", "123456789.123", "999999999.9"],
    "^": [("2", "10"), ("2", "0.5"), ("2", "-2"), ("-2", "3"), ("-2", "-2"), ("1.5", "2.5"),
          ("10", "-3"), ("3", "100"), ("7", "-7"), ("1.0001", "10000"), ("0.5", "0.5"),
          ("10", "0.5"), ("123.456", "7.89"), ("2", "1000"), ("1.000001", "999999"),
          ("0", "5"), ("5", "0"), ("9.99", "-0.75"), ("0.25", "-1.5"), ("-1.1", "11"),
          ("1E100", "0.5"), ("3", "-0.5"), ("1.1", "123456"),
          ("1.0000001", "999999999"), ("1.1", "-123456789"), ("0.999", "12345.5"),
          ("10", "400000000.5"), ("2", "123456789.5")],
}

# Factorials are exact integers; the others need the arguments that fit.
LARGE_FACT = {18: ["999999", "100000"], 50: ["100000"], 300: ["10000"], 1075: ["3000"]}
RANDOM_PER_FUNCTION = {18: 6, 50: 4, 300: 3, 1075: 2}


def context(p):
    return Context(prec=p + 40, Emax=10**10, Emin=-10**10)


def model(v, digits):
    """v in the number model, cut after `digits` significant digits."""
    if v == 0:
        return "0"
    v = Context(prec=digits, rounding=ROUND_DOWN, Emax=10**10, Emin=-10**10).plus(v)
    sign, ds, exp = v.as_tuple()
    text = "".join(map(str, ds)).rstrip("0")
    return ("-" if sign else "") + "0." + text + "e" + str(len(ds) + exp)


def compute(func, args, p):
    c = context(p)
    c.clear_flags()
    if func == "FACT":
        n = int(args[0])
        if n <= 5000:
            v = Decimal(math.factorial(n))
            return v, len(str(math.factorial(n)).rstrip("0")) <= p
        acc = Context(prec=p + 60, Emax=10**10, Emin=-10**10)
        v = Decimal(1)
        for i in range(2, n + 1):
            v = acc.multiply(v, i)
        return v, False
    x = [Decimal(a) for a in args]
    if func == "SQRT":
        v = c.sqrt(x[0])
    elif func == "\\":
        v = c.divide(1, x[0])
    elif func == "LN":
        v = c.ln(x[0])
    elif func == "LOG":
        v = c.log10(x[0])
    elif func == "EXPE":
        v = c.exp(x[0])
    elif func == "EXP10":
        v = c.power(10, x[0]) if x[0] == x[0].to_integral_value() else c.exp(c.multiply(x[0], c.ln(10)))
        if x[0] != x[0].to_integral_value():
            # exp(x ln 10) at p + 40 digits loses about log10|x ln 10| of them; recompute wider.
            w = Context(prec=p + 60, Emax=10**10, Emin=-10**10)
            v = w.exp(w.multiply(x[0], w.ln(10)))
    elif func == "^":
        y, e = x
        if y == 0:
            return Decimal(0), True
        if e == e.to_integral_value():
            v = c.power(y, int(e))
        else:
            w = Context(prec=p + 60, Emax=10**10, Emin=-10**10)
            v = w.power(y, e)
    exact = not c.flags[Inexact] and v == v  # flags of the context that computed v
    if func in ("EXP10", "^") and x[-1] != x[-1].to_integral_value():
        exact = False
    if exact and v != 0:
        exact = len("".join(map(str, c.normalize(v).as_tuple().digits)).rstrip("0")) <= p
    return v, exact


def typed(sign, mant, e):
    return sign + mant[0] + ("." + mant[1:] if len(mant) > 1 else "") + "E" + str(e)


def random_argument(rng, func, p):
    digits = rng.randint(1, min(p, 40 if p > 50 else p))
    mant = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(digits - 1))
    if func == "FACT":
        return [str(rng.randint(4, 3000 if p > 50 else 20000))]
    if func in ("SQRT", "\\", "LN", "LOG"):
        e = rng.randint(-60, 60)
        sign = "-" if func == "\\" and rng.random() < 0.3 else ""
        return [typed(sign, mant, e)]
    if func in ("EXPE", "EXP10"):
        e = rng.randint(-8, 2)
        sign = "-" if rng.random() < 0.4 else ""
        return [typed(sign, mant, e)]
    y = typed("", mant, rng.randint(-3, 3))
    if rng.random() < 0.5:
        x = str(rng.randint(-60, 60))
    else:
        x = ("-" if rng.random() < 0.3 else "") + str(rng.randint(0, 9)) + "." + str(rng.randint(1, 999999))
    return [y, x]


def fits(args, p):
    for a in args:
        m = a.lstrip("-").split("E")[0].replace(".", "").lstrip("0")
        if len(m) > p:
            return False
    return True


def main():
    sys.set_int_max_str_digits(0)
    seed = int(sys.argv[1])
    rng = random.Random(seed)
    print(f"# generated by tools/gen_function_refs.py {seed}")
    print("# precision FUNC arguments (= exact | ~ within 2 units) value, cut after precision + 12 digits")
    for p in PRECISIONS:
        for func, fixed in FIXED.items():
            cases = [list(a) if isinstance(a, tuple) else [a] for a in fixed]
            if func == "FACT":
                cases += [[a] for a in LARGE_FACT[p]]
            cases += [random_argument(rng, func, p) for _ in range(RANDOM_PER_FUNCTION[p])]
            for args in cases:
                if not fits(args, p):
                    continue
                v, exact = compute(func, args, p)
                print(p, func, " ".join(args), "=" if exact else "~", model(v, p + EXTRA))


if __name__ == "__main__":
    main()
