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
# line per pass, memory flat (resident size of the last quarter of the run against the first; SOAK_CHECK_MEMORY=0
# leaves that out, for sanitizer builds).
#
# SOAK_TRACE=1 (sim and pty) writes the bus traffic of both ends with their clocks: linesim.err gets every DS2480B
# exchange and each thermometer's Convert T, reset and scratchpad read with its line time, monitor.err the master's
# exchanges. The logs grow by about 1 MB per 100 passes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${TOOL:-$here/../build/src/tool/orvalis-tool}
mode=${1:?usage: soak.sh sim|pty|realtime [PASSES|SECONDS] [OUT], or soak.sh check MODE OUT}
checkOnly=""
if [[ $mode == check ]]; then # checks a finished run again
    checkOnly=1
    mode=${2:?soak.sh check MODE OUT}
    out=${3:?soak.sh check MODE OUT}
else
    count=${2:-}
    out=${3:-$(mktemp -d /tmp/orvalis-soak.XXXXXX)}
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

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

# The schedule of the injected-clock runs: a cycle of 200 passes, each fault followed by passes without it.
write_schedule() { # $1: passes, $2: with "reopen" (pty)
    local c
    {
        echo "0 crc 0.1"
        for ((c = 0; c + 180 <= $1; c += 200)); do
            echo "$((c + 40)) vanish $vanishing"
            echo "$((c + 60)) return $vanishing"
            echo "$((c + 90)) line no_presence"
            echo "$((c + 100)) line none"
            echo "$((c + 130)) line short_circuit"
            echo "$((c + 140)) line none"
            if [[ -n ${2:-} ]]; then echo "$((c + 170)) reopen"; fi
        done
    } >"$out/faults.txt"
}

run_injected() { # $1: sim or pty
    local passes=${count:-10000} status=0
    if [[ ${SOAK_TRACE:-0} == 1 ]]; then
        export QT_LOGGING_RULES='*.debug=false;orvalis.onewire.*.debug=true'
        export QT_MESSAGE_PATTERN='%{time process} %{category}: %{message}'
    fi
    : >"$out/rss.log"
    line_config "$out/line.json"
    local args=(--fast-clock --passes "$passes" --memory-every 50 --faults "$out/faults.txt")
    if [[ $1 == sim ]]; then
        write_options 100 "$out/line.json"
        write_schedule "$passes"
    else
        write_options 5 "$out/tty"
        write_schedule "$passes" reopen
        rm -f "$out/control" "$out/tty"
        # The line's time is the monitor's: it hears of each jump of the injected clock down the control pipe, so a
        # conversion has run its time when the monitor reads it, however little real time went by.
        "$tool" linesim --config "$out/line.json" --control "$out/control" --link "$out/tty" --client-clock \
            >"$out/linesim.out" 2>"$out/linesim.err" &
        linesim_pid=$!
        local tries=0
        until [[ -p $out/control && -L $out/tty ]]; do
            ((++tries > 200)) && { echo "linesim did not start" >&2; exit 1; }
            sleep 0.05
        done
        args+=(--fault-pipe "$out/control")
    fi
    # A hang shows as the time limit: 10,000 passes take about a minute.
    timeout "${SOAK_TIMEOUT:-1800}" "$tool" monitor --home "$out/home" "${args[@]}" \
        >"$out/monitor.out" 2>"$out/monitor.err" || status=$?
    stop_linesim
    echo "$status" >"$out/monitor.status"
}

check() {
    python3 - "$out" "$mode" <<'PYTHON'
import os, re, statistics, sys
out, mode = sys.argv[1], sys.argv[2]
problems = []
def problem(text):
    if len(problems) < 30:
        print("FAIL:", text)
    problems.append(text)

status = open(os.path.join(out, "monitor.status")).read().strip()
if status != "0":
    problem(f"monitor ended with status {status} (124: hung)")
lines = open(os.path.join(out, "monitor.out"), encoding="utf-8").read().splitlines()

reading = re.compile(r"^(\d\d:\d\d:\d\d) ([0-9A-F]{16}) (.+): (.+)$")
code = re.compile(r"\((-5\d\d)\)$")
passes = []          # per pass: {"readings": {rom: value}, "time": str, "faults": [...], "events": [...]}
current = {"readings": {}, "events": [], "faults": []}
pending_faults = []  # the "-- fault:" lines after a pass act on the next one
names = {}
prev, raised, balloon_names = {}, False, []
balloons_checked = 0
memory = []
for line in lines:
    if line.startswith("-- pass "):
        n = int(line.split()[2])
        if n != len(passes) + 1:
            problem(f"pass {n} done after pass {len(passes)}")
        passes.append(current)
        current = {"readings": {}, "events": [], "faults": []}
        continue
    if line.startswith("-- fault: "):
        current["faults"].append(line[10:])
        continue
    if line.startswith("-- memory "):
        memory.append(int(line.split()[2]))
        continue
    if line.startswith("balloon: "):
        balloon_names.append(line[line.rfind("'", 0, -1) + 1:-1])
        continue
    m = reading.match(line)
    if not m:
        current["events"].append(line)
        continue
    t, rom, name, text = m.groups()
    names[rom] = name
    c = code.search(text)
    value = float(c.group(1)) if c else float(text.replace(",", "."))
    if rom in current["readings"]:
        problem(f"pass {len(passes) + 1}: {rom} read twice")
    current["readings"][rom] = value
    current.setdefault("time", t)
    # The read-error alarm: a new code raises it, with a balloon naming the device, unless it is raised already;
    # a changed measurement clears it. In fast mode an 85.0 far from the stored value (a thermometer just powered
    # up) clears it too but is not stored.
    stored = prev.get(rom)
    if stored != value:
        if value <= -400:
            if not raised:
                balloons_checked += 1
                if name not in balloon_names:
                    problem(f"pass {len(passes) + 1}: code {value:.0f} of {name} without its balloon")
            raised = True
            prev[rom] = value
        else:
            raised = False
            if value != 85.0 or (stored is not None and 65 < stored < 105):
                prev[rom] = value
    balloon_names = []
if current["readings"]:
    problem("readings after the last finished pass")
# The "-- fault:" lines after a pass went into the next pass's record: the faults that pass runs with.
roms = sorted(names)
want = int(sys.argv[3]) if len(sys.argv) > 3 else None
print(f"passes: {len(passes)}, thermometers: {len(roms)}")
if mode != "realtime":
    expected = int(open(os.path.join(out, "passes")).read())
    if len(passes) != expected:
        problem(f"{len(passes)} passes finished, {expected} asked")
for i, p in enumerate(passes, 1):
    if len(p["readings"]) != len(roms):
        problem(f"pass {i}: {len(p['readings'])} readings for {len(roms)} thermometers")

# One data line per pass in the data log.
log = open(os.path.join(out, "home", "Logs", "orvalis.log"), encoding="cp1251", errors="replace").read().splitlines()
data_lines = [l for l in log if not re.search(r"\s(Load|Start|Stop|Unload)$", l) and "DS28_" not in l
              and "DS10_" not in l]
lost = len(passes) - len(data_lines)
print(f"data-log lines: {len(data_lines)} for {len(passes)} passes (lost: {lost})")
if lost != 0:
    problem(f"{len(data_lines)} data-log lines for {len(passes)} passes")
for l in data_lines:
    if len(l.split()) != 2 + len(roms):
        problem(f"data-log line with a wrong number of fields: {l!r}")
        break

def is_code(v): return v <= -400

injected, seen = {}, {}
def count(kind, ok):
    injected[kind] = injected.get(kind, 0) + 1
    seen[kind] = seen.get(kind, 0) + (1 if ok else 0)
    return ok

def back_within(start, k, what):
    """Every thermometer reads a measurement again within k passes from pass index start."""
    missing = set(roms)
    for p in passes[start:start + k]:
        missing -= {r for r, v in p["readings"].items() if not is_code(v)}
    if missing and start + k <= len(passes):
        problem(f"pass {start + 1}: no readings back within {k} passes after {what}: {sorted(missing)}")

if mode != "realtime":
    line_fault, vanished, lost_link = None, set(), False
    crc_reads = crc_codes = 0
    for i, p in enumerate(passes):
        events = p["events"]
        for f in p["faults"]:
            verb, _, arg = f.partition(" ")
            if verb == "line" and arg != "none":
                line_fault = arg
                if count(arg, any("Ошибка инициализации сети MicroLan" in e for e in events)
                         and all(v == -503 for v in p["readings"].values())):
                    pass
                else:
                    problem(f"pass {i + 1}: {arg} not shown as -503 for all and the bus event")
            elif verb == "line":
                line_fault = None
                back_within(i, 5, "the line fault cleared")
            elif verb == "vanish":
                vanished.add(arg)
                if not count("vanish", p["readings"].get(arg) == -502):
                    problem(f"pass {i + 1}: vanished {arg} not shown as -502")
            elif verb == "return":
                vanished.discard(arg)
                back_within(i, 5, f"{arg} returned")
            elif verb == "reopen":
                lost_link = True
                if not count("reopen", any("Потеряна связь с адаптером MicroLan" in e for e in events)):
                    problem(f"pass {i + 1}: the closed pseudo-terminal shows no lost adapter")
        if lost_link and any("Связь с адаптером MicroLan восстановлена" in e for e in events):
            lost_link = False
            back_within(i, 5, "the adapter came back")
        if line_fault and not all(v == -503 for v in p["readings"].values()):
            problem(f"pass {i + 1}: a reading during {line_fault}")
        if line_fault or lost_link:
            continue
        for rom, v in p["readings"].items():
            if rom in vanished:
                ok = v == -502
                if not ok:
                    problem(f"pass {i + 1}: vanished {rom} reads {v}")
                count("vanish (passes)", ok)
                continue
            crc_reads += 1
            crc_codes += v == -502
            if is_code(v) and v != -502:
                problem(f"pass {i + 1}: {rom} reads {v} without a fault")
    rate = crc_codes / max(1, crc_reads)
    print(f"corrupted scratchpads shown as -502: {crc_codes} of {crc_reads} readings ({rate:.1%})")
    if not 0.03 <= rate <= 0.2:
        problem(f"corrupted-scratchpad rate {rate:.1%} far from the 10 % injected")
    if lost_link:
        problem("the adapter never came back after the last reopen")
else:
    # Phases by wall-clock time; passes within a few seconds of a change belong to neither side.
    phases = [l.split() for l in open(os.path.join(out, "phases.log")).read().splitlines()]
    def secs(t):
        h, m, s = map(int, t.split(":"))
        return h * 3600 + m * 60 + s
    starts = [secs(t) for t, _ in phases]
    for k, (t, phase) in enumerate(phases):
        lo, hi = starts[k] + 5, (starts[k + 1] if k + 1 < len(phases) else 10 ** 9) - 1
        inside = [p for p in passes if "time" in p and lo <= secs(p["time"]) % 86400 <= hi]
        if not inside:
            continue
        if phase in ("no_presence", "short_circuit"):
            count(phase, all(all(v == -503 for v in p["readings"].values()) for p in inside))
        elif phase == "vanish":
            count(phase, all(p["readings"].get("285CA09369549F20") == -502 for p in inside))
        else:
            count("back after a change", any(all(not is_code(v) for v in p["readings"].values()) for p in inside))
    lost_events = sum("Потеряна связь с адаптером MicroLan" in e for p in passes for e in p["events"])
    back_events = sum("Связь с адаптером MicroLan восстановлена" in e for p in passes for e in p["events"])
    print(f"pseudo-terminal closed and reopened: {len(phases) - 1}; adapter lost events: {lost_events}, "
          f"back: {back_events}")
    if lost_events < len(phases) - 1 - 1 or back_events < lost_events - 1:
        problem("the restarts of linesim do not all show as the adapter lost and back")
    rss = [l.split() for l in open(os.path.join(out, "rss.log")).read().splitlines()]
    memory = [int(kb) for _, kb in rss]
    for kind in injected:
        if seen[kind] != injected[kind]:
            problem(f"{kind}: {seen[kind]} of {injected[kind]} phases shown as expected")

print("faults injected/seen: " + ", ".join(f"{k} {injected[k]}/{seen[k]}" for k in sorted(injected)))
print(f"read-error balloons checked: {balloons_checked}")
if os.environ.get("SOAK_CHECK_MEMORY", "1") == "0":
    # Under a sanitizer, freed memory waits in quarantine and shadow memory grows with use: no figure to judge.
    print(f"resident memory: not checked (SOAK_CHECK_MEMORY=0), samples {len(memory)}")
elif len(memory) >= 8:
    q = len(memory) // 4
    first, last = statistics.median(memory[:q]), statistics.median(memory[-q:])
    print(f"resident memory: first quarter {first:.0f} kB, last quarter {last:.0f} kB, samples {len(memory)}")
    if last > first * 1.05 + 1024:
        problem(f"memory grows: {first:.0f} kB -> {last:.0f} kB")
else:
    problem(f"only {len(memory)} memory samples")
print("soak: " + ("FAILED, %d problems" % len(problems) if problems else "passed"))
sys.exit(1 if problems else 0)
PYTHON
}

if [[ -n $checkOnly ]]; then
    check
    exit
fi
rm -rf "$out/home" "$out/config"
mkdir -p "$out/home" "$out/config/Orvalis"
case $mode in
realtime) run_realtime ;;
sim | pty)
    echo "${count:-10000}" >"$out/passes"
    run_injected "$mode"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "output in $out"
check
