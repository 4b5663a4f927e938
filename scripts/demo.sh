#!/usr/bin/env bash
# Sets up a fresh machine, builds and starts the program on its simulated 1-Wire line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
exec build/src/app/orvalis --demo "$@"
