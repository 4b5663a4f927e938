#!/usr/bin/env bash
# Runs the installed programs for a few seconds each: orvalis-tool reads the simulated line once, and the window
# runs its demo under a virtual X server. Fails when either crashes or ends early. Argument: the folder of the
# programs (default /usr/bin).
set -euo pipefail
bin_dir=${1:-/usr/bin}
run_seconds=${SMOKE_SECONDS:-8}

# A home of its own, so the run neither reads nor changes the user's settings and never meets a running copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

echo "== $bin_dir/orvalis-tool read --port-type 100"
timeout 60 "$bin_dir/orvalis-tool" read --port-type 100 | tee "$work/read.txt"
if ! grep -Eq '^[0-9A-F]{16} DS18[BS]20 ' "$work/read.txt"; then
    echo "smoke: orvalis-tool read printed no thermometer" >&2
    exit 1
fi

echo "== $bin_dir/orvalis --demo under Xvfb for ${run_seconds}s"
status=0
# timeout ends the demo with SIGTERM after the given time and then says 124: that is the good outcome. Any other
# status means the program ended by itself (an error, a crash or a second instance) before its time was up.
xvfb-run --auto-servernum --server-args='-screen 0 1280x1024x24' \
    timeout --kill-after=10 "$run_seconds" "$bin_dir/orvalis" --demo >"$work/demo.txt" 2>&1 || status=$?
cat "$work/demo.txt"
if [ "$status" -ne 124 ]; then
    echo "smoke: orvalis --demo ended early with status $status" >&2
    exit 1
fi
if [ ! -s "$XDG_CACHE_HOME/Orvalis/demo/devices.dat" ]; then
    echo "smoke: orvalis --demo wrote no demo program folder" >&2
    exit 1
fi
echo "smoke: both programs ran"
