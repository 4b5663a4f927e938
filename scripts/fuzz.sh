#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz and runs each for FUZZ_SECONDS (default 60),
# as many at once as there are cores. Fails on any crash, hang (FUZZ_TIMEOUT seconds on one input, default 10),
# leak or running out of memory; the input that did it is kept in build-fuzz/findings/<target>/ and the run's
# log in build-fuzz/logs/<target>.log. Arguments name the targets to run (default: every fuzz/corpus/<target>).
# New inputs go to build-fuzz/corpus/<target>; the seeds in fuzz/corpus are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
cxx=${FUZZ_CXX:-clang++-14}

launcher=()
# FUZZ_CCACHE=0 builds from scratch, as CI does.
[ "${FUZZ_CCACHE:-1}" = 1 ] && command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
    -DORVALIS_FUZZ=ON -DORVALIS_BUILD_TESTS=OFF -DORVALIS_BUILD_BENCH=OFF -DORVALIS_WERROR=ON "${launcher[@]}" \
    >/dev/null
cmake --build "$build_dir" --target orvalis_fuzzers --parallel "$(nproc)"

if (($#)); then
    targets=("$@")
else
    targets=()
    for dir in fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# One target: its run's summary line on stdout, its exit status as libFuzzer's.
run_one() {
    local target=$1
    local work="$build_dir/corpus/$target" findings="$build_dir/findings/$target" log="$build_dir/logs/$target.log"
    mkdir -p "$work" "$findings" "$(dirname "$log")"
    local status=0
    "$build_dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -detect_leaks=1 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" \
        >"$log" 2>&1 || status=$?
    local execs cov ft
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    if ((status == 0)); then
        printf '%-14s ok      %10s executions  cov %-6s ft %s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}"
    else
        printf '%-14s FAILED  %10s executions  cov %-6s ft %s  reproducer: %s  log: %s\n' "$target" \
            "${execs:-?}" "${cov:-?}" "${ft:-?}" "$(ls -t "$findings" | head -n 1 | sed "s|^|$findings/|")" "$log"
    fi
    return "$status"
}

failed=0
running=0
for target in "${targets[@]}"; do
    if ((running >= jobs)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_one "$target" &
    running=$((running + 1))
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
