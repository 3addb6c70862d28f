#!/usr/bin/env bash
# The Windows programs under Wine, command by command, against the Linux build of the same tree:
# build, check, decode, recover and build again, diff, report HTML, then update and fleet
# against atftpd on loopback (including Ethernet_Update --headless). The images the Windows
# build writes must equal the Linux build's byte for byte.
#
#   tests/windows/cli-walk.sh WINDOWS_BIN LINUX_BIN EXAMPLES
#
# Prints "N passed, N failed" and exits 1 when a step failed.
set -uo pipefail
win_bin="$(realpath "$1")"
linux_bin="$(realpath "$2")"
examples="$(realpath "$3")"
export WINEDEBUG=-all
passed=0
failed=0
work="$(mktemp -d)"
chmod 755 "$work" # the TFTP servers run as nobody
servers=()
cleanup() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

step() { # NAME EXPECTED_STATUS COMMAND...
    local name="$1" expected="$2"
    shift 2
    "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -eq "$expected" ]; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name: exit $status, expected $expected"
        sed 's/^/     /' "$work/err" | head -20
    fi
}
same() { # NAME FILE_A FILE_B
    if cmp -s "$2" "$3"; then
        passed=$((passed + 1))
        echo "ok   $1"
    else
        failed=$((failed + 1))
        echo "FAIL $1: $2 and $3 differ"
    fi
}
cli() { wine "$win_bin/tessaron-cli.exe" "$@"; }

cp -r "$examples/Plant1" "$work/win"
cp -r "$examples/Plant1" "$work/linux"
step "build" 0 cli build "$work/win"
"$linux_bin/tessaron-cli" build "$work/linux" >/dev/null
for f in bank.bin bank_ESP32_1.bin bank_ESP32_2.bin; do
    same "image $f equals the Linux build's" "$work/win/bin/$f" "$work/linux/bin/$f"
done
step "check" 0 cli check "$work/win"
step "decode" 0 cli decode "$work/win/bin/bank.bin"
"$linux_bin/tessaron-cli" decode "$work/linux/bin/bank.bin" >"$work/decode.linux"
cli decode "$work/win/bin/bank.bin" | tr -d '\r' >"$work/decode.win"
same "decode says what the Linux build says" "$work/decode.win" "$work/decode.linux"
mkdir "$work/recovered"
step "recover" 0 cli recover "$work/win/bin" "$work/recovered"
step "build of the recovered documents" 0 cli build "$work/recovered"
for f in bank.bin bank_ESP32_1.bin bank_ESP32_2.bin; do
    same "recovered image $f equals the original" "$work/recovered/bin/$f" "$work/win/bin/$f"
done
step "diff of the same configuration" 0 cli diff "$work/win" "$work/recovered"
cp -r "$examples/Plant1" "$work/other"
sed -i 's|<MTCPs_IP4>[^<]*</MTCPs_IP4>|<MTCPs_IP4>77</MTCPs_IP4>|' "$work/other/ParGen.xml"
step "diff of another configuration" 1 cli diff "$work/win" "$work/other"
step "report HTML" 0 cli report "$work/win" "$work/report.html"
if grep -q '<html' "$work/report.html" 2>/dev/null; then
    passed=$((passed + 1)); echo "ok   report is HTML"
else
    failed=$((failed + 1)); echo "FAIL report is not HTML"
fi

# A configuration named outside every single-byte code page (Greek, a Latin-1 letter, the euro
# sign): the programs take the name in UTF-8 and hand the system those characters.
named="Κτίριο-Ä€"
cp -r "$examples/Plant1" "$work/$named"
step "build in $named" 0 cli build "$work/$named"
for f in bank.bin bank_ESP32_1.bin bank_ESP32_2.bin; do
    same "image $f in $named equals the Linux build's" "$work/$named/bin/$f" "$work/linux/bin/$f"
done
step "check in $named" 0 cli check "$work/$named"
mkdir "$work/$named-recovered"
step "recover into $named-recovered" 0 cli recover "$work/$named/bin" "$work/$named-recovered"
step "build of $named-recovered" 0 cli build "$work/$named-recovered"
same "the image recovered in $named equals the original" "$work/$named-recovered/bin/bank.bin" \
    "$work/win/bin/bank.bin"
step "report HTML of $named" 0 cli report "$work/$named" "$work/$named/report-€.html"
if grep -q '<html' "$work/$named/report-€.html" 2>/dev/null; then
    passed=$((passed + 1)); echo "ok   the report of $named is HTML"
else
    failed=$((failed + 1)); echo "FAIL the report of $named is not HTML"
fi
step "a message names the file as it is called" 1 cli decode "$work/$named/missing-€.bin"
if grep -q "$named/missing-€.bin" "$work/err"; then
    passed=$((passed + 1)); echo "ok   the message names missing-€.bin"
else
    failed=$((failed + 1)); echo "FAIL the message does not name missing-€.bin:"
    sed 's/^/     /' "$work/err" | head -5
fi

# Two gateways on loopback addresses of their own, one TFTP port.
if [ -x /usr/sbin/atftpd ]; then
    port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    for address in 127.0.33.2 127.0.33.3; do
        mkdir -p "$work/$address/main" "$work/$address/esp32"
        chmod -R 777 "$work/$address"
        /usr/sbin/atftpd --daemon --no-fork --user nobody.nogroup --port "$port" \
            --bind-address "$address" --logfile /dev/null "$work/$address" &
        servers+=($!)
    done
    # Until both servers hold their port (the port taken on their address), or one has ended.
    for address in 127.0.33.2 127.0.33.3; do
        for _ in $(seq 1 600); do
            python3 -c 'import socket,sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
try:
    s.bind((sys.argv[1], int(sys.argv[2])))
except OSError:
    sys.exit(0)
sys.exit(1)' "$address" "$port" && break
            for pid in "${servers[@]}"; do
                kill -0 "$pid" 2>/dev/null || { echo "atftpd on $address ended" >&2; exit 1; }
            done
            sleep 0.05
        done
    done
    mkdir -p "$work/MASTER"
    for name in Sim40217.sim web_files_dali.bin Sim40217_ESP32.sim; do
        head -c 70000 /dev/urandom >"$work/MASTER/$name"
    done
    step "update" 0 cli update "$work/win" 127.0.33.2 --master "$work/MASTER" --port "$port"
    same "the device holds the bank" "$work/127.0.33.2/main/0x66000" "$work/win/bin/bank.bin"
    same "the device holds the first ESP32 image" "$work/127.0.33.2/esp32/0x09000" \
        "$work/win/bin/bank_ESP32_1.bin"
    printf 'Configuration;Address;Option;Read_Back\r\n%s;127.0.33.3;;\r\n%s;127.0.33.2;;\r\n' \
        "../win" "../recovered" >"$work/site.csv"
    mkdir -p "$work/site" && mv "$work/site.csv" "$work/site/fleet.csv"
    step "fleet" 0 cli fleet "$work/site/fleet.csv" --report "$work/fleet-report.csv" \
        --master "$work/MASTER" --port "$port"
    same "the second device holds the bank" "$work/127.0.33.3/main/0x66000" "$work/win/bin/bank.bin"
    # The fleet file and the configuration it names, both outside the ASCII range.
    rm -f "$work/127.0.33.3/main/0x66000"
    printf 'Configuration;Address;Option;Read_Back\r\n%s;127.0.33.3;;\r\n' "../$named" \
        >"$work/site/fleet-€.csv"
    step "fleet of $named" 0 cli fleet "$work/site/fleet-€.csv" --report "$work/site/report-€.csv" \
        --master "$work/MASTER" --port "$port"
    same "the device of $named holds its bank" "$work/127.0.33.3/main/0x66000" \
        "$work/$named/bin/bank.bin"
    if grep -q "Κτίριο-Ä€" "$work/site/report-€.csv" 2>/dev/null; then
        passed=$((passed + 1)); echo "ok   the fleet report names $named"
    else
        failed=$((failed + 1)); echo "FAIL the fleet report does not name $named"
    fi
    # The headless updater with a job of its own.
    rm -f "$work/127.0.33.2/main/0x66000"
    cat >"$work/job.xml" <<JOB
<?xml version="1.0" encoding="UTF-8"?>
JOB
    step "Ethernet_Update without --headless sends nothing" 2 \
        wine "$win_bin/Ethernet_Update.exe" --job "$work/job.xml"
    step "Ethernet_Update --headless refuses an unusable job" 2 \
        wine "$win_bin/Ethernet_Update.exe" --headless --job "$work/job.xml"
    cp "$work/job.xml" "$work/$named/job-€.xml"
    step "Ethernet_Update --headless reads a job named outside the code page" 2 \
        wine "$win_bin/Ethernet_Update.exe" --headless --job "$work/$named/job-€.xml"
    if grep -q "not well-formed XML: .*$named/job-€.xml" "$work/err"; then
        passed=$((passed + 1)); echo "ok   the job named job-€.xml was read"
    else
        failed=$((failed + 1)); echo "FAIL the job named job-€.xml was not read:"
        sed 's/^/     /' "$work/err" | head -5
    fi
else
    echo "atftpd is not installed: update and fleet not walked"
    failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
