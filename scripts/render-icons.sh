#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor icon set from its SVG. The PNGs are committed, so run this only after
# changing the SVG (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" scalable/apps/orvalis.svg --output "${size}x${size}/apps/orvalis.png"
done
