#!/usr/bin/env bash
# Installs what is missing, builds (optimised, with the tests' tree) and prints the benchmark figures.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build "$ROOT/build-test" -DBUILD_TESTING=ON
export QT_QPA_PLATFORM=offscreen
"$ROOT/build-test/bench/wait/bench_wait"
"$ROOT/build-test/bench/roundtrip/bench_roundtrip"
"$ROOT/build-test/bench/trafficlog/bench_trafficlog"
"$ROOT/build-test/bench/scan/bench_scan"
"$ROOT/build-test/bench/profile/bench_profile"
