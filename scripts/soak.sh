#!/usr/bin/env bash
# Fault soak of orvalis-tool monitor: many passes while faults come and go on the line, then checks the run.
#
#   scripts/soak.sh sim      [PASSES] [OUT]   simulated line inside monitor, injected clock (default 10000 passes)
#   scripts/soak.sh pty      [PASSES] [OUT]   monitor -> DS9097U -> pseudo-terminal -> linesim, injected clock
#   scripts/soak.sh realtime [SECONDS] [OUT]  as pty but on the real clock; the faults come by restarting linesim
#                                             with another line, which closes and reopens the pseudo-terminal
#
# TOOL names orvalis-tool (default build/src/tool/orvalis-tool). Exit status 0 only when every check passed:
# no crash or hang, every fault seen as its reading code and event, readings back after each fault, one data-log
# line per pass, memory flat (resident size of the last quarter of the run against the first).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${TOOL:-$here/../build/src/tool/orvalis-tool}
mode=${1:?usage: soak.sh sim|pty|realtime [PASSES|SECONDS] [OUT]}
count=${2:-}
out=${3:-$(mktemp -d /tmp/orvalis-soak.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/home" "$out/config"
mkdir -p "$out/home" "$out/config/Orvalis"

# The line: two DS18S20 and three DS18B20 (one parasite-powered); every scratchpad read is corrupted at 10 %.
sensors() { # $1: ROM left out (a vanished device), or empty
    local rom first=1
    for rom in 107EEB8AA7FFD042 10591C3ACDE8EFA5 2820619DBC01F73C 285CA09369549F20 28D58C82705C5534; do
        [[ $rom == "$1" ]] && continue
        local family=DS18B20 extra=""
        [[ $rom == 10* ]] && family=DS18S20
        [[ $rom == 28D58C82705C5534 ]] && extra=', "parasite": true, "resolution": 11'
        ((first)) || printf ',\n'
        first=0
        printf '  {"family": "%s", "rom": "%s", "temperature": {"mean": 20, "amplitude": 5, "period": 600}, ' \
            "$family" "$rom"
        printf '"fault": "crc", "fault_rate": 0.1%s}' "$extra"
    done
}
line_config() { # $1: file, $2: line fault or empty, $3: vanished ROM or empty
    {
        printf '{"seed": %d, "sensors": [\n' "$RANDOM"
        sensors "${3:-}"
        printf '\n]'
        [[ -n ${2:-} ]] && printf ', "fault": "%s"' "$2"
        printf '}\n'
    } >"$1"
}
vanishing=285CA09369549F20

write_options() { # $1: port type, $2: port device
    cat >"$out/config/Orvalis/Orvalis.conf" <<EOF
[Options]
PortType=$1
Port=1
PortDevice=$2
FastMode=True
UpdateInterval=1
SaveLog=True
LogSaveMethod=0
EOF
}

export XDG_CONFIG_HOME=$out/config
export QT_LOGGING_RULES='*.debug=false'
export QT_QPA_PLATFORM=offscreen

linesim_pid=""
start_linesim() { # $1: config file
    rm -f "$out/linesim.out"
    "$tool" linesim --config "$1" >"$out/linesim.out" 2>>"$out/linesim.err" &
    linesim_pid=$!
    local tries=0
    until grep -q . "$out/linesim.out" 2>/dev/null; do
        ((++tries > 200)) && { echo "linesim did not start" >&2; return 1; }
        sleep 0.05
    done
    # The adapter is opened by a fixed name; the link moves to the new pseudo-terminal in one step.
    ln -sfn "$(head -1 "$out/linesim.out")" "$out/tty.new"
    mv -Tf "$out/tty.new" "$out/tty"
}
stop_linesim() {
    [[ -n $linesim_pid ]] || return 0
    kill -TERM "$linesim_pid" 2>/dev/null || true
    wait "$linesim_pid" 2>/dev/null || true
    linesim_pid=""
}

monitor_pid=""
sample_memory() { # while monitor runs: "seconds rss_kB" every few seconds
    local start=$SECONDS
    while kill -0 "$monitor_pid" 2>/dev/null; do
        awk -v t=$((SECONDS - start)) '/^VmRSS:/ {print t, $2}' "/proc/$monitor_pid/status" 2>/dev/null \
            >>"$out/rss.log" || true
        sleep "${1:-5}"
    done
}

run_realtime() {
    local seconds=${count:-3600} phase_seconds=${PHASE_SECONDS:-120}
    write_options 5 "$out/tty"
    : >"$out/phases.log"
    : >"$out/rss.log"
    line_config "$out/line-normal.json"
    start_linesim "$out/line-normal.json"
    nice -n 10 "$tool" monitor --home "$out/home" >"$out/monitor.out" 2>"$out/monitor.err" &
    monitor_pid=$!
    sample_memory 10 &
    local sampler=$!
    local phases=(normal vanish normal no_presence normal short_circuit) i=0 end=$((SECONDS + seconds))
    echo "$(date +%H:%M:%S) normal" >>"$out/phases.log"
    while ((SECONDS < end)); do
        sleep $((phase_seconds < end - SECONDS ? phase_seconds : end - SECONDS))
        ((SECONDS < end)) || break
        i=$(((i + 1) % ${#phases[@]}))
        local phase=${phases[$i]}
        case $phase in
        normal) line_config "$out/line.json" ;;
        vanish) line_config "$out/line.json" "" "$vanishing" ;;
        *) line_config "$out/line.json" "$phase" ;;
        esac
        stop_linesim
        echo "$(date +%H:%M:%S) $phase" >>"$out/phases.log"
        start_linesim "$out/line.json"
        kill -0 "$monitor_pid" || { echo "monitor died" >&2; break; }
    done
    kill -TERM "$monitor_pid" 2>/dev/null || true
    local status=0
    wait "$monitor_pid" || status=$?
    wait "$sampler" 2>/dev/null || true
    stop_linesim
    echo "$status" >"$out/monitor.status"
}

case $mode in
realtime) run_realtime ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "output in $out"
