#!/bin/bash
# Builds the Debian package in a build folder of its own (release build,
# prefix /usr), unpacks it into a scratch root and checks its file list,
# its control fields and that the unpacked program runs, then installs it
# into a scratch dpkg root and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-deb}"
jobs="${2:-4}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DNUMBRA_TESTS=OFF -DNUMBRA_BENCH=OFF ${NUMBRA_DEB_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
rm -f "$build"/numbra_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1)
deb="$(ls "$build"/numbra_*.deb)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
expected="./usr/bin/numbra
./usr/share/man/man1/numbra.1
./usr/share/numbra/numbra.hlp"
actual="$(cd "$root" && find . -type f | sort)"
if [ "$actual" != "$expected" ]; then
  echo "package file list differs:"; diff <(echo "$expected") <(echo "$actual") || true; exit 1
fi
dpkg-deb -f "$deb" Package Version Architecture Depends
[ "$(dpkg-deb -f "$deb" Package)" = numbra ]
# A fully static program needs no shared library and so depends on nothing;
# one that loads shared libraries must depend on the C library's package.
if readelf -l "$root/usr/bin/numbra" | grep -q 'Requesting program interpreter'; then
  dpkg-deb -f "$deb" Depends | grep -q libc6
else
  [ -z "$(dpkg-deb -f "$deb" Depends)" ] || { echo "a static program with Depends: $(dpkg-deb -f "$deb" Depends)"; exit 1; }
fi
# The long description is wrapped text: no line of it starts with two
# spaces (that would show it as a verbatim line).
! dpkg-deb -f "$deb" Description | grep -q '^  '
[ "$("$root/usr/bin/numbra" -e '2 SQRT')" = 1.41 ]
# Without HOME it still finds its place through the account file and runs.
[ "$(env -u HOME "$root/usr/bin/numbra" -e '2 SQRT')" = 1.41 ]

# Installed into a scratch dpkg root (its own empty package database) and
# removed again: nothing of it may stay behind.
db="$(mktemp -d)"
trap 'rm -rf "$root" "$db"' EXIT
mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
touch "$db/var/lib/dpkg/status"
dpkg --root="$db" --force-depends --force-script-chrootless -i "$deb" >/dev/null 2>&1
installed="$(cd "$db" && find usr -type f | sort)"
[ "$installed" = "$(echo "$expected" | sed 's|^\./||')" ] || { echo "dpkg --root installed: $installed"; exit 1; }
dpkg --root="$db" --force-depends --force-script-chrootless -r numbra >/dev/null 2>&1
[ ! -e "$db/usr" ] || { echo "left after removal:"; find "$db/usr"; exit 1; }
echo "$deb: file list, control fields and program checked"
