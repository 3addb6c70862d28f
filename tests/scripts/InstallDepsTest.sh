#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that has everything must not reach apt-get or sudo
# (it must work offline and never ask for a password); with a package missing it must
# update the lists once and install exactly what is missing.
# Usage: InstallDepsTest.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. Everything installed (scripts/test.sh has just run the script): apt-get and sudo are stubs
#    that fail loudly and leave a trace.
mkdir -p "$work/failing"
for tool in apt-get sudo; do
    cat >"$work/failing/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$work/called"
echo "$tool must not run on a complete machine" >&2
exit 99
STUB
    chmod +x "$work/failing/$tool"
done
if ! PATH="$work/failing:$PATH" bash "$src/scripts/install-deps.sh" >"$work/out1" 2>&1; then
    cat "$work/out1" >&2
    fail "install-deps.sh failed on a complete machine (a listed name dpkg does not report as installed?)"
fi
[ ! -e "$work/called" ] || fail "apt-get or sudo was called: $(cat "$work/called")"
[ ! -s "$work/out1" ] || fail "install-deps.sh printed on a complete machine: $(cat "$work/out1")"

# 2. One package reported missing by dpkg-query: apt-get update, then install of that one only.
#    The stub dpkg-query reports it installed once apt-get has "installed" it.
mkdir -p "$work/missing"
cat >"$work/missing/dpkg-query" <<STUB
#!/bin/sh
for last; do :; done
if [ "\$last" = "cmake" ] && [ ! -e "$work/installed" ]; then
    echo "dpkg-query: no packages found matching cmake" >&2
    exit 1
fi
echo "ii "
STUB
cat >"$work/missing/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$work/apt"
case "\$1" in install) touch "$work/installed" ;; esac
exit 0
STUB
cat >"$work/missing/sudo" <<STUB
#!/bin/sh
echo "sudo" >>"$work/apt"
exec "\$@"
STUB
chmod +x "$work/missing/"*
PATH="$work/missing:$PATH" bash "$src/scripts/install-deps.sh" >"$work/out2" 2>&1 ||
    { cat "$work/out2" >&2; fail "install-deps.sh failed with one package missing"; }
grep -v '^sudo$' "$work/apt" >"$work/apt-calls"
expected="apt-get update
apt-get install -y --no-install-recommends cmake"
[ "$(cat "$work/apt-calls")" = "$expected" ] ||
    fail "unexpected apt-get calls: $(cat "$work/apt-calls")"
if [ "$(id -u)" -ne 0 ]; then
    [ "$(grep -c '^sudo$' "$work/apt")" -eq 2 ] || fail "apt-get not run through sudo"
fi

# 3. apt-get "succeeds" but the package is still not there: the script says so and fails.
rm -f "$work/apt" "$work/installed"
cat >"$work/missing/apt-get" <<STUB
#!/bin/sh
exit 0
STUB
if PATH="$work/missing:$PATH" bash "$src/scripts/install-deps.sh" >"$work/out3" 2>&1; then
    fail "install-deps.sh succeeded though cmake is still missing"
fi
grep -q "cmake" "$work/out3" || fail "the failure does not name the package"
echo "install-deps.sh: 3 cases passed"
