#!/bin/bash
# Per-operation compute time of numbra against the decimal calculators that
# Debian packages: bc -l, calc (package apcalc) and gp (package pari-gp).
#
# Every workload runs many times inside one process: many input lines into
# one numbra process, a loop inside each peer. An empty run of the same shape
# (the same operands pushed or assigned, no operation) is timed alike and
# subtracted, so process start-up and the loop's own cost drop out. The
# repetition count grows until a run takes at least MIN_SECONDS.
#
# Each tool's result of each workload is also printed once with every digit
# and compared with a reference (bc -l at 25 more digits): the column "ok"
# gives the number of leading significant digits that agree, so a peer that
# silently worked at a lower precision shows up there.
#
# Usage: bench/peers.sh [path/to/numbra]     (default: build/numbra)
# Environment: DIGITS (default "100 1000"), MIN_SECONDS (default 0.3),
#              REPEATS (default 3), WORKLOADS (names to run, default all),
#              PEERS (default "bc calc gp").
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
numbra="${1:-$here/../build/numbra}"
numbra="$(cd "$(dirname "$numbra")" && pwd)/$(basename "$numbra")"
digits_list="${DIGITS:-100 1000}"
min_seconds="${MIN_SECONDS:-0.3}"
repeats="${REPEATS:-3}"
peers="${PEERS:-bc calc gp}"

[ -x "$numbra" ] || { echo "no numbra binary at $numbra (build it first)" >&2; exit 1; }

# The peers, installed when missing.
need_install=()
command -v bc >/dev/null || need_install+=(bc)
command -v calc >/dev/null || need_install+=(apcalc)
command -v gp >/dev/null || need_install+=(pari-gp)
if [ ${#need_install[@]} -gt 0 ]; then
    echo "installing ${need_install[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq "${need_install[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"   # numbra keeps its record files in the current directory

# Workloads: name | numbra words | bc | calc | gp | operations per repetition.
# Registers 11 and 12 (numbra) and a, b (peers) hold sqrt 2 and sqrt 3 at the
# full precision for the chain of multiplications and divisions. The short
# arguments (1, .5, 2) are followed by the same functions of a full-length
# one, x = 1/7 to the precision, in register 13 (numbra) and q (peers), since
# real work feeds full-length numbers (and gp caches some constants).
# bc has no real power: 10^0.5 and 2^0.5 go through e(0.5*l(.)) there. calc's
# division is exact on fractions, so 1/7 and the chain are cut to the
# precision with appr(); gp's 1/7. is a real division. The factorial is an
# exact integer in bc and calc and a real of the precision in gp.
workloads=(
    "sqrt2|2 SQRT|sqrt(2)|sqrt(2)|sqrt(2)|1"
    "1/7|1 7 /|1/7|appr(1/7,eps)|1/7.|1"
    "ln2|2 LN|l(2)|ln(2)|log(2)|1"
    "e^0.5|.5 EXPE|e(0.5)|exp(0.5)|exp(0.5)|1"
    "10^0.5|.5 EXP10|e(0.5*l(10))|10^0.5|10^0.5|1"
    "sin1|1 SIN|s(1)|sin(1)|sin(1)|1"
    "cos1|1 COS|c(1)|cos(1)|cos(1)|1"
    "tan1|1 TAN|s(1)/c(1)|tan(1)|tan(1)|1"
    "atan0.5|.5 ATAN|a(0.5)|atan(0.5)|atan(0.5)|1"
    "asin0.5|.5 ASIN|a(0.5/sqrt(0.75))|asin(0.5)|asin(0.5)|1"
    "2^0.5|2 .5 ^|e(0.5*l(2))|2^0.5|2^0.5|1"
    "1000!|1000 FACT|f(1000)|fact(1000)|factorial(1000)|1"
    "chain|CHAIN|chain()|chain()|chain()|100"
    "sqrt(x)|13 RCL SQRT|sqrt(q)|sqrt(q)|sqrt(q)|1"
    "ln(x)|13 RCL LN|l(q)|ln(q)|log(q)|1"
    "e^x|13 RCL EXPE|e(q)|exp(q)|exp(q)|1"
    "10^x|13 RCL EXP10|e(q*l(10))|10^q|10^q|1"
    "sin(x)|13 RCL SIN|s(q)|sin(q)|sin(q)|1"
    "cos(x)|13 RCL COS|c(q)|cos(q)|cos(q)|1"
    "tan(x)|13 RCL TAN|s(q)/c(q)|tan(q)|tan(q)|1"
    "atan(x)|13 RCL ATAN|a(q)|atan(q)|atan(q)|1"
    "asin(x)|13 RCL ASIN|a(q/sqrt(1-q^2))|asin(q)|asin(q)|1"
    "a^x|11 RCL 13 RCL ^|e(q*l(a))|a^q|a^q|1"
)
# What each workload's empty run leaves out.
empty_numbra() {
    case "$1" in
        "2 .5 ^") echo "2 .5 DROP" ;;
        "11 RCL 13 RCL ^") echo "11 RCL 13 RCL DROP" ;;
        "1 7 /") echo "1 7 DROP" ;;
        CHAIN) chain_numbra empty ;;
        *) echo "${1% *}" ;;
    esac
}
# The chain as one line per multiplication and division pair (input lines
# are limited in length); the value stays on the stack between the lines.
chain_numbra() {
    local i
    echo "11 RCL"
    for ((i = 0; i < 50; i++)); do
        if [ "$1" = empty ]; then echo "12 RCL DROP 11 RCL DROP"; else echo "12 RCL * 11 RCL /"; fi
    done
}

now() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.6f", (b - a) / 1e9 }'; }

# --- numbra ---------------------------------------------------------------
numbra_prelude() { echo "$1 PREC 2 SQRT 11 STO 3 SQRT 12 STO 1 7 / 13 STO"; }
# Ten operations to a line (the chain: its own lines), so that the work of
# reading a line weighs little against the operations.
per_line=10
numbra_run() {  # digits reps words -> seconds
    local d="$1" n="$2" words="$3" t i
    if [[ "$words" == *$'\n'* ]]; then
        printf '%s DROP\n' "$words" >block.txt
    else
        for ((i = 0; i < per_line; i++)); do printf '%s DROP ' "$words"; done >block.txt
        echo >>block.txt
    fi
    { numbra_prelude "$d"; awk -v n="$n" '{ b = b $0 "\n" } END { for (i = 0; i < n; i++) printf "%s", b }' block.txt; } >in.txt
    t=$(now)
    "$numbra" <in.txt >/dev/null
    seconds_since "$t"
}
numbra_value() {
    local d="$1" words="$2"
    [ "$words" = CHAIN ] && words="$(chain_numbra full)"
    { echo "SCI"; numbra_prelude "$d"; echo "$words"; } | "$numbra" | grep '^ ' | tail -1 | tr -d ' '
}

# --- bc -------------------------------------------------------------------
bc_defs() {
    cat <<'EOF'
define f(n) { auto r, i, s; s = scale; scale = 0; r = 1; for (i = 2; i <= n; i++) r *= i; scale = s; return r; }
define chain() { auto x, i; x = a; for (i = 0; i < 50; i++) { x = x * b; x = x / a; }; return x; }
EOF
}
bc_run() {
    local d="$1" n="$2" expr="$3" t
    { bc_defs; echo "scale=$d; a=sqrt(2); b=sqrt(3); q=1/7; for (i = 0; i < $n; i++) { x = $expr; }"; } >in.bc
    t=$(now)
    BC_LINE_LENGTH=0 bc -l <in.bc >/dev/null
    seconds_since "$t"
}
bc_value() {
    local d="$1" expr="$2"
    { bc_defs; echo "scale=$d; a=sqrt(2); b=sqrt(3); q=1/7; $expr"; } | BC_LINE_LENGTH=0 bc -l | tail -1
}

# --- calc -----------------------------------------------------------------
calc_defs() {
    local d="$1"
    echo "eps = 1e-$d; x = epsilon(eps); x = display($((d + 10)));"
    echo "a = sqrt(2); b = sqrt(3); q = appr(1/7, eps);"
    echo "define chain() { local x, i; x = a; for (i = 0; i < 50; i++) { x = appr(x * b, eps); x = appr(x / a, eps); }; return x; }"
}
calc_run() {
    local d="$1" n="$2" expr="$3" t
    { calc_defs "$d"; echo "for (i = 0; i < $n; i++) { x = $expr; }"; } >in.cal
    t=$(now)
    calc -q -f in.cal >/dev/null
    seconds_since "$t"
}
calc_value() {
    local d="$1" expr="$2"
    { calc_defs "$d"; echo "print $expr;"; } >value.cal
    calc -q -f value.cal | tail -1
}

# --- gp -------------------------------------------------------------------
gp_defs() {
    echo "default(realprecision, $1); a = sqrt(2); b = sqrt(3); q = 1/7.;"
    echo "chain() = my(x = a); for (i = 1, 50, x = x * b; x = x / a); x;"
}
gp_run() {
    local d="$1" n="$2" expr="$3" t
    { gp_defs "$d"; echo "for (i = 1, $n, x = $expr);"; } >in.gp
    t=$(now)
    gp -q -f <in.gp >/dev/null
    seconds_since "$t"
}
gp_value() {
    local d="$1" expr="$2"
    { gp_defs "$d"; echo "print($expr)"; } | gp -q -f | tail -1
}

# Empty runs of the peers assign a constant instead of the expression.
empty_peer() { echo "2"; }

# Runs tool's workload with a growing count until it takes min_seconds;
# prints the per-operation seconds (work minus empty run). The timed runs are
# repeated (REPEATS, default 3, fewer for runs over a few seconds) and the
# fastest of each kind kept, so that a load spike on the machine does not
# count against one tool.
per_op() {
    local tool="$1" d="$2" expr="$3" empty="$4" ops="$5" n=1 tw te i t
    while :; do
        tw=$("${tool}_run" "$d" "$n" "$expr")
        if awk -v t="$tw" -v m="$min_seconds" 'BEGIN { exit !(t >= m) }' || [ "$n" -ge 1000000 ]; then break; fi
        n=$(awk -v n="$n" -v t="$tw" -v m="$min_seconds" 'BEGIN {
            f = (t > 0.001) ? 1.3 * m / t : 50; if (f > 50) f = 50; if (f < 2) f = 2; printf "%d", n * f + 1 }')
    done
    te=$("${tool}_run" "$d" "$n" "$empty")
    for ((i = 1; i < repeats; i++)); do
        awk -v t="$tw" -v m="$min_seconds" 'BEGIN { exit !(t > 8 * m) }' && break
        t=$("${tool}_run" "$d" "$n" "$expr")
        tw=$(awk -v a="$tw" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
        t=$("${tool}_run" "$d" "$n" "$empty")
        te=$(awk -v a="$te" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
    done
    awk -v a="$tw" -v b="$te" -v n="$n" -v o="$ops" 'BEGIN { printf "%.9f", (a - b) / n / o }'
}

# Leading significant digits that two printed numbers share.
agree() {
    python3 - "$1" "$2" <<'EOF'
import re, sys
def mantissa(s):
    s = s.replace("~", "").replace("\\", "").strip()
    s = re.split(r"[eE]", s)[0]
    return s.replace("-", "").replace(".", "").lstrip("0")
a, b = mantissa(sys.argv[1]), mantissa(sys.argv[2])
n = 0
while n < len(a) and n < len(b) and a[n] == b[n]:
    n += 1
print(n)
EOF
}

fmt_time() { awk -v s="$1" 'BEGIN {
    if (s < 0) s = 0;
    if (s < 1e-3) printf "%9.2f us", s * 1e6; else if (s < 1) printf "%9.3f ms", s * 1e3; else printf "%9.3f s ", s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "-"; else printf "%.2f", a / b }'; }

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "numbra: $numbra"
echo "bc: $(bc --version | head -1); calc: $(calc -v 2>/dev/null | head -1); gp: $(echo 'print(version())' | gp -q -f 2>/dev/null)"
echo

selected="${WORKLOADS:-}"
for d in $digits_list; do
    echo "== $d significant digits (per operation; ratio = numbra / peer; ok = digits that agree with bc -l at $((d + 25)))"
    printf "%-9s %13s" "workload" "numbra"
    for p in $peers; do printf " %13s %7s" "$p" "ratio"; done
    printf "   ok: numbra"
    for p in $peers; do printf " %5s" "$p"; done
    echo
    for w in "${workloads[@]}"; do
        IFS='|' read -r name nw bcx calcx gpx ops <<<"$w"
        if [ -n "$selected" ] && ! [[ " $selected " == *" $name "* ]]; then continue; fi
        ref=$(bc_value $((d + 25)) "$bcx")
        if [ "$nw" = CHAIN ]; then
            tn=$(per_op numbra "$d" "$(chain_numbra full)" "$(chain_numbra empty)" "$ops")
        else
            tn=$(per_op numbra "$d" "$nw" "$(empty_numbra "$nw")" $((ops * per_line)))
        fi
        printf "%-9s %13s" "$name" "$(fmt_time "$tn")"
        oks="$(agree "$(numbra_value "$d" "$nw")" "$ref")"
        for p in $peers; do
            case "$p" in bc) x="$bcx" ;; calc) x="$calcx" ;; gp) x="$gpx" ;; esac
            tp=$(per_op "$p" "$d" "$x" "$(empty_peer)" "$ops")
            printf " %13s %7s" "$(fmt_time "$tp")" "$(ratio "$tn" "$tp")"
            oks+=" $(agree "$("${p}_value" "$d" "$x")" "$ref")"
        done
        read -r -a okv <<<"$oks"
        printf "   %10s" "${okv[0]}"
        for ((i = 1; i < ${#okv[@]}; i++)); do printf " %5s" "${okv[$i]}"; done
        echo
    done
    echo
done
