#!/usr/bin/env python3
"""Random cases for the work-register arithmetic, with exact expected values
from Python's decimal module (truncation toward zero, never rounding).

Each output line reads `precision op y x -> result`: the result is y op x
truncated to `precision` significant digits as the store keeps it, written
in the number model as 0.DIGITSeEXPONENT (value 0.DIGITS x 10^EXPONENT) or 0.

For mul and div the result may also be `overflow` (the command prints
"** Overflow **") or `divzero` ("** Divide by zero **"). Their exponent limits
are those of the work registers: a product whose exponent sum is at or below
-999999998, or a quotient whose first exponent lies below -999999998, is zero
even where the exact value would be representable; an exponent sum above
1000000001 overflows before any digit is computed; otherwise the normalised
exponent decides (above 1000000000 overflow, below -999999998 zero).

For mod (y x MOD: the remainder of the division truncated toward zero,
brought to the sign of x by adding x, exact before the cut) the result may be
`invalid` (a quotient with more than work_digits digits before the point,
refused with "** Argument Invalid **") or `overflow` (the quotient overflows).

usage: gen_arith_cases.py OPS COUNT SEED [PRECISIONS...] > file
  OPS is a comma list of add, sub, mul, div, mod.
"""
import random
import sys
from decimal import Decimal, Context, ROUND_DOWN, localcontext


def model(v, prec):
    if v == 0:
        return "0"
    with localcontext(Context(prec=prec, rounding=ROUND_DOWN, Emax=10**10, Emin=-10**10)):
        v = +v
    sign, digits, exp = v.as_tuple()
    ds = "".join(map(str, digits)).rstrip("0")
    e = len(digits) + exp
    return ("-" if sign else "") + "0." + ds + "e" + str(e)


def typed(sign, digits, e):
    # digits d1..dn with value 0.d1..dn x 10^e, written as d1.d2..dn E(e-1)
    # so that number entry takes all n <= precision digits
    return ("-" if sign else "") + digits[0] + "." + digits[1:] + "E" + str(e - 1)


def random_digits(rng, prec):
    kind = rng.random()
    n = rng.choice([1, 2, 3, rng.randint(1, prec), prec, prec])
    n = max(1, min(n, prec))
    if kind < 0.15:
        d = "9" * n
    elif kind < 0.25:
        d = "1" + "0" * (n - 2) + "1" if n > 1 else "1"
    else:
        d = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(n - 1))
    d = d.rstrip("0") or "1"
    return d


def random_plain(rng, n):
    d = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(n - 1))
    return d.rstrip("0") or "1"


def md_digits(rng, prec):
    """Mantissas for mul and div: short operands (one group of three or less),
    runs of nines, 1 followed by nines (estimates that overshoot), sparse
    digits (zero runs in the remainder), and the general case."""
    kind = rng.random()
    if kind < 0.2:
        return random_plain(rng, min(prec, rng.choice([1, 2, 3])))
    n = rng.choice([rng.randint(1, prec), rng.randint(1, prec), prec, prec])
    if kind < 0.35:
        return "9" * n
    if kind < 0.45:
        return ("1" + "9" * (n - 1)) if rng.random() < 0.5 else ("1" + "0" * (n - 2) + "1" if n > 1 else "1")
    if kind < 0.55:
        d = "".join(rng.choice("0000000009") for _ in range(n - 1))
        return (str(rng.randint(1, 9)) + d).rstrip("0")
    return random_plain(rng, n)


def md_exponents(rng, op):
    """Exponents of y and x: mostly small, sometimes with the exponent sum
    (mul) or difference (div) at the edges of the range."""
    lo, hi = -999999998, 1000000000
    if rng.random() < 0.8:
        return rng.randint(-30, 30), rng.randint(-30, 30)
    if op == "mul":
        s = rng.choice([1000000002, 1000000001, 1000000000, 999999999,
                        -999999996, -999999997, -999999998, -999999999])
        ye = rng.randint(max(lo, s - hi), min(hi, s - lo))
        return ye, s - ye
    e = rng.choice([1000000002, 1000000001, 1000000000, 999999999,
                    -999999997, -999999998, -999999999, -1000000000])
    ye = rng.randint(max(lo, e - 1 + lo), min(hi, e - 1 + hi))
    return ye, ye + 1 - e


def md_operands(rng, prec, op):
    yd, xd = md_digits(rng, prec), md_digits(rng, prec)
    if op == "div" and rng.random() < 0.15:
        # dividend a small multiple of the divisor: an exact quotient that
        # stops as soon as the remainder is zero
        k = rng.randint(1, 999)
        for _ in range(5):
            yd = str(int(xd) * k).rstrip("0")
            if len(yd) <= prec:
                break
            xd = xd[: max(1, len(xd) // 2)].rstrip("0") or "1"
        else:
            yd = xd
    if rng.random() < 0.3:
        yd = xd  # equal mantissas: the quotient digit that needs no undo
    ye, xe = md_exponents(rng, op)
    return yd, ye, xd, xe


def md_result(op, y, x, ye, xe, prec, exact):
    """The stored result of y op x with the work registers' exponent limits."""
    if op == "div" and x == 0:
        return "divzero"
    if y == 0 or x == 0:
        return "0"
    first = ye + xe if op == "mul" else ye - xe + 1
    if (op == "mul" and first <= -999999998) or (op == "div" and first < -999999998):
        return "0"
    if first > 1000000001:
        return "overflow"
    with localcontext(exact):
        r = y * x if op == "mul" else y / x
    res = model(r, prec)
    e = int(res.split("e")[1])
    if e > 1000000000:
        return "overflow"
    if e < -999999998:
        return "0"
    return res


def md_case(rng, prec, op, exact):
    yd, ye, xd, xe = md_operands(rng, prec, op)
    ys, xs = rng.random() < 0.5, rng.random() < 0.5
    zero = rng.random()
    y, x = value(ys, yd, ye), value(xs, xd, xe)
    yt, xt = typed(ys, yd, ye), typed(xs, xd, xe)
    if zero < 0.02:
        y, yt = Decimal(0), "0"
    elif zero < 0.04:
        x, xt = Decimal(0), "0"
    return f"{prec} {op} {yt} {xt} -> {md_result(op, y, x, ye, xe, prec, exact)}"


def mod_result(y, x, ye, xe, prec, exact):
    wd = prec + 9
    if x == 0:
        return model(y, prec)
    if y == 0:
        return "0"
    first = ye - xe + 1
    if first > 1000000001:
        return "overflow"
    if first >= -999999998:
        with localcontext(exact):
            q = y / x
        e = int(model(q, wd).split("e")[1])
        if e > 1000000000:
            return "overflow"
        if e > wd:
            return "invalid"
    with localcontext(exact):
        r = y % x  # Decimal's % keeps the sign of y: truncated division
        if r != 0 and (r < 0) != (x < 0):
            r = r + x
    res = model(r, prec)
    if res != "0" and int(res.split("e")[1]) < -999999998:
        return "0"
    return res


def mod_case(rng, prec, exact):
    wd = prec + 9
    yd, xd = md_digits(rng, prec), md_digits(rng, prec)
    kind = rng.random()
    if kind < 0.7:
        xe = rng.randint(-30, 30)
        ye = xe + rng.randint(-3, wd + 3)
    elif kind < 0.8:
        xe = rng.choice([1, -1]) * rng.randint(999999000, 999999998)
        ye = max(-999999998, min(1000000000, xe + rng.randint(-3, wd + 3)))
    else:
        ye, xe = md_exponents(rng, "div")
    ys, xs = rng.random() < 0.5, rng.random() < 0.5
    y, x = value(ys, yd, ye), value(xs, xd, xe)
    yt, xt = typed(ys, yd, ye), typed(xs, xd, xe)
    zero = rng.random()
    if zero < 0.03:
        x, xt = Decimal(0), "0"
    elif zero < 0.05:
        y, yt = Decimal(0), "0"
    return f"{prec} mod {yt} {xt} -> {mod_result(y, x, ye, xe, prec, exact)}"


def value(sign, digits, e):
    return Decimal(("-" if sign else "") + "0." + digits + "E" + str(e))


def main():
    ops = sys.argv[1].split(",")
    count = int(sys.argv[2])
    seed = int(sys.argv[3])
    precs = [int(p) for p in sys.argv[4:]] or [3, 18, 40, 300, 1075]
    rng = random.Random(seed)
    print(f"# generated by tools/gen_arith_cases.py {sys.argv[1]} {count} {seed} {' '.join(map(str, precs))}")
    exact = Context(prec=5000, rounding=ROUND_DOWN, Emax=10**10, Emin=-10**10)
    for i in range(count):
        prec = precs[i % len(precs)]
        wd = prec + 9
        op = ops[i % len(ops)]
        if op in ("mul", "div"):
            print(md_case(rng, prec, op, exact))
            continue
        if op == "mod":
            print(mod_case(rng, prec, exact))
            continue
        ya = random_digits(rng, prec)
        xa = random_digits(rng, prec)
        ys, xs = rng.random() < 0.5, rng.random() < 0.5
        ye = rng.randint(-30, 30)
        if op in ("add", "sub"):
            # Exponents differing by less than work_digits, where the
            # addition and subtraction give the exact truncated result.
            xe = ye + rng.randint(-(wd - 1), wd - 1) if rng.random() < 0.8 else ye + rng.randint(-3, 3)
            if op == "add" and rng.random() < 0.5:
                xs = ys  # same-sign sums
        else:
            xe = rng.randint(-30, 30)
            if rng.random() < 0.05:
                ye = rng.choice([1, -1]) * rng.randint(400000000, 500000000)
                xe = rng.choice([1, -1]) * rng.randint(400000000, 500000000)
        y, x = value(ys, ya, ye), value(xs, xa, xe)
        with localcontext(exact):
            r = {"add": y + x, "sub": y - x, "mul": y * x, "div": y / x}[op]
        res = model(r, prec)
        # skip results outside the exponent range: their handling has its own tests
        if res != "0":
            e = int(res.split("e")[1])
            if e > 1000000000 or e < -999999998:
                continue
        print(f"{prec} {op} {typed(ys, ya, ye)} {typed(xs, xa, xe)} -> {res}")


main()
