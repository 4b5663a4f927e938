#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the program on its simulated 1-Wire line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
if [ -x build/src/app/orvalis ]; then
    exec build/src/app/orvalis --demo "$@"
fi
exec build/src/tool/orvalis-tool --help
