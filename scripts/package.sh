#!/usr/bin/env bash
# Builds the Debian package from an existing build (default: build, as scripts/test.sh leaves it) into
# BUILD_DIR/package. Builds nothing that is not built already.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
rm -rf "$build_dir/package"
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package"
# CPack's scratch folder holds a second copy of the install tree.
rm -rf "$build_dir/package/_CPack_Packages"
ls "$build_dir"/package/*.deb
