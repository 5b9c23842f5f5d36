#!/usr/bin/env bash
# Builds everything from scratch and runs all tests: the host unit tests,
# the terminal tests and the DOSBox tests (through CTest).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-debian.sh test
rm -rf build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
