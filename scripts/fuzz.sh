#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them on a seed corpus gathered from examples/,
# tests/fixtures/, languages/ and fuzz/seeds/.
#
#   scripts/fuzz.sh smoke [RUNS]                each target for RUNS executions (default
#                                               2000), one after the other (CI)
#   scripts/fuzz.sh long [RUNS] [JOBS] [TARGET...]
#                                               every target (or those named) for RUNS
#                                               executions in all (default 10000000), split
#                                               over JOBS processes each (default 2), all
#                                               targets at once; FUZZ_SECONDS=N stops each
#                                               process after N seconds instead
#
# New inputs go to build-fuzz/corpus/TARGET, failing ones to build-fuzz/findings/TARGET, the
# logs to build-fuzz/logs/MODE/TARGET. Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-smoke}"
all_targets=(settings pargen dali_access dali2_access language image_decoder image_diff update_job fleet_file recovery report)

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
out="$PWD/build-fuzz"

# Seeds: the documents each reader reads, the images of the example configuration.
gather_seeds() {
    local seeds="$out/seeds.new"
    rm -rf "$seeds"
    mkdir -p "$seeds"/{settings,pargen,dali_access,dali2_access,language,image_decoder,image_diff,update_job,fleet_file,recovery,report}
    cp fuzz/seeds/settings/* "$seeds/settings/"
    cp fuzz/seeds/update_job/* "$seeds/update_job/"
    cp fuzz/seeds/fleet_file/* "$seeds/fleet_file/"
    local n=0 f
    while IFS= read -r -d '' f; do
        n=$((n + 1))
        case "$(basename "$f")" in
            ParGen*) cp "$f" "$seeds/pargen/$n.xml" ;;
            DALI2_Access*) cp "$f" "$seeds/dali2_access/$n.xml" ;;
            DALI_Access*) cp "$f" "$seeds/dali_access/$n.xml" ;;
        esac
        cp "$f" "$seeds/settings/$n.xml" # any document is a start for the settings reader
    done < <(find examples tests/fixtures -name '*.xml' -print0)
    cp languages/*.lng "$seeds/language/"
    local work="$out/seed-build"
    rm -rf "$work"
    cp -r examples/Plant1 "$work"
    rm -rf "$work/bin"
    "$out/bin/tessaron-cli" build "$work"
    # the first byte picks the image size (see fuzz/fuzz_image_decoder.cpp)
    { printf '\x00'; cat "$work/bin/bank.bin"; } >"$seeds/image_decoder/bank"
    { printf '\x01'; cat "$work/bin/bank_ESP32_1.bin"; } >"$seeds/image_decoder/esp32_1"
    { printf '\x02'; cat "$work/bin/bank_ESP32_2.bin"; } >"$seeds/image_decoder/esp32_2"
    # two images of one size after the size byte (see fuzz/fuzz_image_diff.cpp)
    local kind=0
    for f in bank.bin bank_ESP32_1.bin bank_ESP32_2.bin; do
        { printf "\\x0$kind"; cat "$work/bin/$f" "$work/bin/$f"; } >"$seeds/image_diff/$f"
        kind=$((kind + 1))
    done
    # the example's images as what is added to an empty configuration's, after the mode byte
    # (see fuzz/fuzz_recovery.cpp)
    local empty="$out/seed-empty"
    rm -rf "$empty"
    mkdir -p "$empty"
    "$out/bin/tessaron-cli" build "$empty"
    python3 - "$empty/bin" "$work/bin" "$seeds/recovery/example" <<'PY'
import sys
empty, example, seed = sys.argv[1:]
out = bytearray([3])
for f in ("bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"):
    a = open(f"{empty}/{f}", "rb").read()
    b = open(f"{example}/{f}", "rb").read()
    out += bytes((y - x) % 256 for x, y in zip(a, b))
open(seed, "wb").write(out)
PY
    # the example's three documents, NUL between them (see fuzz/fuzz_report.cpp)
    { cat "$work/ParGen.xml"; printf '\x00'; cat "$work/DALI_Access.xml"; printf '\x00';
      cat "$work/DALI2_Access.xml"; } >"$seeds/report/example"
    rm -rf "$out/seeds"
    mv "$seeds" "$out/seeds"
}

# run TARGET RUNS JOBS: one target; prints its executions; fails when it found anything.
run_target() {
    local name="$1" runs="$2" jobs="$3"
    local corpus="$out/corpus/$name" findings="$out/findings/$name" logs="$out/logs/$mode/$name"
    mkdir -p "$corpus" "$findings" "$logs"
    local args=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -max_total_time="${FUZZ_SECONDS:-0}" -artifact_prefix="$findings/"
                "$corpus" "$out/seeds/$name")
    local status=0
    if [ "$jobs" -le 1 ]; then
        "$out/bin/fuzz_$name" -runs="$runs" "${args[@]}" >"$logs/fuzz-0.log" 2>&1 || status=$?
    else
        (cd "$logs" && rm -f fuzz-*.log &&
            "$out/bin/fuzz_$name" -runs=$(((runs + jobs - 1) / jobs)) -jobs="$jobs" \
                -workers="$jobs" "${args[@]}" >/dev/null 2>&1) || status=$?
    fi
    local done_runs
    done_runs=$(grep -a -h '^stat::number_of_executed_units:' "$logs"/fuzz-*.log |
        awk '{s += $2} END {print s + 0}')
    if [ "$status" -ne 0 ] || grep -a -q -l -E '^==[0-9]+==ERROR|^SUMMARY: |property does not hold' \
        "$logs"/fuzz-*.log || [ -n "$(ls -A "$findings")" ]; then
        echo "fuzz_$name: FAILED after $done_runs executions; see $logs and $findings"
        return 1
    fi
    echo "fuzz_$name: $done_runs executions, no finding"
}

gather_seeds
failed=0
case "$mode" in
    smoke)
        runs="${2:-2000}"
        for t in "${all_targets[@]}"; do
            run_target "$t" "$runs" 1 || failed=1
        done
        ;;
    long)
        runs="${2:-10000000}"
        jobs="${3:-2}"
        shift $(($# < 3 ? $# : 3))
        targets=("${@:-${all_targets[@]}}")
        [ $# -gt 0 ] || targets=("${all_targets[@]}")
        pids=()
        for t in "${targets[@]}"; do
            run_target "$t" "$runs" "$jobs" &
            pids+=($!)
        done
        for p in "${pids[@]}"; do
            wait "$p" || failed=1
        done
        ;;
    *)
        echo "usage: scripts/fuzz.sh smoke [RUNS] | long [RUNS] [JOBS] [TARGET...]" >&2
        exit 2
        ;;
esac
exit "$failed"
