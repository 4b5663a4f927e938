#!/usr/bin/env bash
# Installs a build tree into a scratch prefix and checks what a desktop, udev, systemd and man will find there:
# every file in place, the icons at the sizes their folders claim, the names that tie the files together, the
# validators' verdicts (when the validators are on the machine), and the installed programs starting.
# Argument: the build folder.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
app_id=example.orvalis.Orvalis
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"${CMAKE_COMMAND:-cmake}" --install "$build_dir" --prefix "$prefix" >/dev/null

expected=(
    bin/orvalis
    bin/orvalis-tool
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/icons/hicolor/scalable/apps/orvalis.svg
    share/man/man1/orvalis.1
    share/man/man1/orvalis-tool.1
    lib/udev/rules.d/60-orvalis-ds9490.rules
    lib/systemd/user/orvalis-monitor.service
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/orvalis.png")
done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for program in orvalis orvalis-tool; do
    [ -x "$prefix/bin/$program" ] || fail "not executable: bin/$program"
done

# A PNG's IHDR holds its width and height as big-endian 32-bit numbers at bytes 16 and 20.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for size in "${sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/orvalis.png"
    [ -s "$png" ] || continue
    actual=$(png_size "$png")
    [ "$actual" = "${size}x${size}" ] || fail "icon in ${size}x${size} is $actual"
done

# The names that tie the files together: the desktop entry starts the installed program and names the installed
# icon; the metainfo launches the installed desktop entry.
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "desktop Exec= names '$exec_program', which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "desktop Icon= names '$icon', which is not installed"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"

# udev acts on uaccess in 73-seat-late.rules, so the rule must sort before it and match the DS2490's USB ids.
rule="$prefix/lib/udev/rules.d/60-orvalis-ds9490.rules"
grep -v '^#' "$rule" | grep 'ATTR{idVendor}=="04fa"' | grep 'ATTR{idProduct}=="2490"' | grep -q 'TAG+="uaccess"' ||
    fail "udev rule does not tag 04fa:2490 with uaccess"

# The user unit must start a command the installed tool has.
unit="$prefix/lib/systemd/user/orvalis-monitor.service"
read -r unit_program unit_command < <(sed -n 's/^ExecStart=//p' "$unit")
[ -x "$prefix/bin/$unit_program" ] || fail "unit starts '$unit_program', which is not installed"
QT_QPA_PLATFORM=offscreen "$prefix/bin/$unit_program" "$unit_command" --help >/dev/null ||
    fail "unit starts '$unit_program $unit_command', which the tool does not know"

"$prefix/bin/orvalis-tool" --version | grep -q "^orvalis-tool [0-9]" || fail "installed orvalis-tool does not start"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
else
    echo "skipped: desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
else
    echo "skipped: appstreamcli is not installed"
fi
if command -v man >/dev/null; then
    for page in orvalis orvalis-tool; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man page $page.1: $warnings"
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q '^NAME' ||
            fail "man page $page.1 renders without a NAME section"
    done
else
    echo "skipped: man is not installed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree is complete"
