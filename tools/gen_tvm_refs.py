#!/usr/bin/env python3
"""Reference cases for the time-value-of-money solver.

Each row is
    SOUGHT CF PF CD BE N I PV PMT FV -> RESULT TOLERANCE
with CD D (discrete) or C (continuous), BE E (end) or B (beginning), the
sought variable's own field written as "?", and RESULT its value to 30
significant digits and TOLERANCE the relative error allowed (see
tolerance()). The values are typed as written (12 digits at most), so
RESULT is computed from exactly those values, at 60 digits with Python's
decimal, from the equation

    PV (1 + i)^N + PMT k ((1 + i)^N - 1) + FV = 0,
    k = 1/i (end) or (1 + i)/i (beginning),
    i = (1 + I/100/CF)^(CF/PF) - 1 (discrete) or e^(I/100/PF) - 1 (continuous),

solving it directly for PV, PMT and FV, through logarithms for N, and by
bisection on the annual rate for I (no Newton step, no start value). Every
reference is checked by putting it back into the equation.

Usage: tools/gen_tvm_refs.py > tests/data/tvm_cases.txt
"""
import random
from decimal import Decimal as D, getcontext

getcontext().prec = 60
SEED = 20260
VARS = ["N", "I", "PV", "PMT", "FV"]


# One unit in the last of the 18 digits a register keeps, relative to a
# number from 1 to 10.
SPILL = D("1e-17")


def rate(I, cf, pf, cd, spill=0):
    """The rate per payment period. spill shortens 1 + I/100/CF by that
    relative amount, as keeping it in a register at 18 digits may."""
    if cd == "D":
        return ((1 + I / 100 / cf) * (1 - spill)) ** (D(cf) / D(pf)) - 1
    return (I / 100 / pf).exp() - 1


def tolerance(sought, v, result, cf, pf, cd, be):
    """The relative error the comparison allows: 1e-14, or three times what
    holding 1 + a small rate in an 18-digit register can cost by itself,
    whichever is larger. The solver keeps 1 + I/100/CF in a register before
    raising it to CF/PF, and 1 + i before turning i back into I; when the
    small part is below about 1e-3, those 18 digits hold fewer than 15 of it."""
    if cd == "C" and sought == "I":
        return D("1e-14")  # continuous: 1 + i goes straight on to the power
    if sought == "I":
        i = rate(result, cf, pf, cd)
        shifted = 100 * cf * (((1 + i) * (1 - SPILL)) ** (D(pf) / D(cf)) - 1)
    else:
        w = dict(v)
        shifted = solve(sought, w, cf, pf, cd, be, spill=SPILL)
    return max(D("1e-14"), 3 * abs(shifted - result) / abs(result))


def factor(i, be):
    return 1 / i if be == "E" else (1 + i) / i


def residual(v, cf, pf, cd, be):
    i = rate(v["I"], cf, pf, cd)
    g = (1 + i) ** v["N"] - 1
    return v["PV"] * (1 + g) + v["PMT"] * factor(i, be) * g + v["FV"]


def solve(sought, v, cf, pf, cd, be, spill=0):
    if sought == "I":
        return solve_rate(v, cf, pf, cd, be)
    i = rate(v["I"], cf, pf, cd, spill)
    k = factor(i, be)
    if sought == "N":
        p = v["PMT"] * k
        return ((p - v["FV"]) / (v["PV"] + p)).ln() / (1 + i).ln()
    g = (1 + i) ** v["N"] - 1
    if sought == "PV":
        return -(v["PMT"] * k * g + v["FV"]) / (1 + g)
    if sought == "PMT":
        return -(v["PV"] * (1 + g) + v["FV"]) / (k * g)
    return -(v["PV"] * (1 + g) + v["PMT"] * k * g)


def solve_rate(v, cf, pf, cd, be):
    def f(I):
        w = dict(v)
        w["I"] = I
        return residual(w, cf, pf, cd, be)

    lo, hi = D("1e-6"), D(200)
    flo, fhi = f(lo), f(hi)
    if flo * fhi > 0:
        return None  # no rate in range: the case is dropped
    for _ in range(230):
        mid = (lo + hi) / 2
        fm = f(mid)
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi = mid
    return (lo + hi) / 2


def cancellation(sought, v, cf, pf, cd, be):
    """How much the sum that gives PV, PMT or FV cancels: the sum of the
    magnitudes of its terms over the magnitude of the sum. A large ratio
    makes the result sensitive to the last digits of any computation."""
    if sought not in ("PV", "PMT", "FV"):
        return 1
    i = rate(v["I"], cf, pf, cd)
    g = (1 + i) ** v["N"] - 1
    p = v["PMT"] * factor(i, be)
    terms = {"PV": [p * g, v["FV"]], "PMT": [v["PV"] * (1 + g), v["FV"]],
             "FV": [v["PV"] * (1 + g), p * g]}[sought]
    total = abs(sum(terms))
    return sum(abs(t) for t in terms) / total if total else D("Infinity")


def typed(x, digits):
    """x rounded to `digits` significant digits, as a short decimal string."""
    s = f"{x:.{digits}g}"
    return D(s)


def text(x):
    s = format(x.normalize(), "f")
    return s


def case(rng, sought):
    cf = rng.choice([1, 2, 4, 12, 52, 365])
    pf = rng.choice([1, 2, 4, 12, 52])
    cd = rng.choice("DC")
    be = rng.choice("EB")
    v = {}
    v["I"] = typed(D(rng.uniform(0.5, 25)), 5)
    # At most about e^5 of growth over the whole term.
    most = max(1, min(480, int(5 / rate(v["I"], cf, pf, cd))))
    v["N"] = D(rng.choice([rng.randint(1, most), D(rng.randint(1, 10 * most)) / 10]))
    sign = rng.choice([1, -1])
    v["PV"] = typed(D(sign * 10 ** rng.uniform(2, 7)), 10)
    v["PMT"] = typed(-sign * v["PV"].copy_abs() * D(10 ** rng.uniform(-3.5, -1)), 9)
    if rng.random() < 0.15 and sought != "I":
        v["PMT"] = D(0)
    v["FV"] = D(0)
    fv = solve("FV", v, cf, pf, cd, be)
    # A balloon payment, a final payment, or a fraction of the true balance.
    v["FV"] = typed(fv * D(rng.choice([1, rng.uniform(0.2, 0.9)])), 11)
    if rng.random() < 0.2 and sought != "FV":
        v["FV"] = D(0)
    if sought == "I":
        # One change of sign in the flows keeps the rate unique.
        if v["FV"] * v["PV"] > 0 or v["PMT"] == 0:
            return None
    if sought == "N":
        p = v["PMT"] * factor(rate(v["I"], cf, pf, cd), be)
        q = (p - v["FV"]) / (v["PV"] + p)
        if q <= 0 or abs(q.ln()) < D("0.01") or q.ln() / (1 + rate(v["I"], cf, pf, cd)).ln() < 0:
            return None
    result = solve(sought, v, cf, pf, cd, be)
    if result is None or cancellation(sought, v, cf, pf, cd, be) > 100:
        return None
    w = dict(v)
    w[sought] = result
    scale = max(abs(v["PV"]), abs(v["FV"]), abs(v["PMT"]) * w["N"], 1)
    assert abs(residual(w, cf, pf, cd, be)) < D("1e-40") * scale
    fields = [("?" if name == sought else text(v[name])) for name in VARS]
    tol = tolerance(sought, v, result, cf, pf, cd, be)
    return f"{sought} {cf} {pf} {cd} {be} " + " ".join(fields) + f" -> {result:.30g} {tol:.2g}"


def fixed_cases():
    """Cases chosen by hand: closed forms, zero flows, unequal frequencies."""
    rows = [
        ("PMT", 12, 12, "D", "E", {"N": "360", "I": "7.5", "PV": "100000", "FV": "0"}),
        ("FV", 1, 1, "D", "E", {"N": "10", "I": "5", "PV": "-1000", "PMT": "0"}),
        ("PV", 1, 1, "D", "E", {"N": "10", "I": "5", "PMT": "0", "FV": "1000"}),
        ("I", 1, 1, "D", "E", {"N": "10", "PV": "-1000", "PMT": "0", "FV": "2000"}),
        ("I", 12, 12, "D", "E", {"N": "120", "PV": "-1000", "PMT": "0", "FV": "2000"}),
        ("PMT", 12, 12, "D", "B", {"N": "12", "I": "12", "PV": "-10000", "FV": "0"}),
        ("FV", 1, 1, "C", "E", {"N": "1", "I": "10", "PV": "-100", "PMT": "0"}),
        ("I", 4, 12, "C", "E", {"N": "60", "PV": "-5000", "PMT": "0", "FV": "7000"}),
        ("I", 365, 12, "D", "E", {"N": "48", "PV": "20000", "PMT": "-480", "FV": "0"}),
        ("I", 2, 52, "D", "B", {"N": "104", "PV": "-1000", "PMT": "-50", "FV": "6500"}),
        ("N", 12, 12, "D", "E", {"I": "6", "PV": "10000", "PMT": "-200", "FV": "0"}),
        ("N", 1, 4, "C", "B", {"I": "3.25", "PV": "-2500", "PMT": "-100", "FV": "9000"}),
        ("PV", 52, 1, "D", "B", {"N": "25", "I": "4.75", "PMT": "1200", "FV": "-30000"}),
        ("PMT", 3, 7, "C", "E", {"N": "35", "I": "9.5", "PV": "-12345.67", "FV": "54321"}),
        ("FV", 6, 4, "D", "B", {"N": "17.5", "I": "0.125", "PV": "250", "PMT": "-33.3"}),
    ]
    out = []
    for sought, cf, pf, cd, be, given in rows:
        v = {k: D(x) for k, x in given.items()}
        v[sought] = D(0)
        result = solve(sought, v, cf, pf, cd, be)
        w = dict(v)
        w[sought] = result
        assert abs(residual(w, cf, pf, cd, be)) < D("1e-35")
        fields = [("?" if name == sought else given[name]) for name in VARS]
        tol = tolerance(sought, v, result, cf, pf, cd, be)
        out.append(f"{sought} {cf} {pf} {cd} {be} " + " ".join(fields) + f" -> {result:.30g} {tol:.2g}")
    return out


HIGH_SEED = 20261


def high_rate_case(rng):
    """The rate of a plan at 10 to 100 % a period (yearly, or CF = PF), end
    or beginning payments: where iterates cut to 18 digits differ in their
    last digit and a step test of 10^-precision alone never passes, and
    where the end-mode derivative is far off in beginning mode."""
    cf = pf = rng.choice([1, 1, 1, 2, 4])
    be = rng.choice("EB")
    v = {"I": typed(D(rng.uniform(10, 100)) * cf, 5)}
    v["N"] = D(rng.randint(2, 40))
    v["PV"] = -typed(D(10 ** rng.uniform(2, 6)), 8)
    v["FV"] = D(0) if rng.random() < 0.5 else typed(-v["PV"] * D(rng.uniform(0.1, 3)), 8)
    v["PMT"] = D(0)
    v["PMT"] = typed(solve("PMT", v, cf, pf, "D", be), 9)
    v["I"] = D(0)
    result = solve_rate(v, cf, pf, "D", be)
    if result is None:
        return None
    w = dict(v)
    w["I"] = result
    assert abs(residual(w, cf, pf, "D", be)) < D("1e-40") * max(abs(v["PV"]), abs(v["FV"]), 1)
    fields = [("?" if name == "I" else text(v[name])) for name in VARS]
    tol = tolerance("I", v, result, cf, pf, "D", be)
    return f"I {cf} {pf} D {be} " + " ".join(fields) + f" -> {result:.30g} {tol:.2g}"


def main():
    rng = random.Random(SEED)
    print(f"# SOUGHT CF PF CD BE N I PV PMT FV -> RESULT TOLERANCE; tools/gen_tvm_refs.py, seed {SEED}")
    for row in fixed_cases():
        print(row)
    for sought in VARS:
        made = 0
        while made < 40:
            row = case(rng, sought)
            if row:
                print(row)
                made += 1
    rng = random.Random(HIGH_SEED)
    made = 0
    while made < 30:
        row = high_rate_case(rng)
        if row:
            print(row)
            made += 1


if __name__ == "__main__":
    main()
