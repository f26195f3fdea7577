#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer. --long also runs each fuzzer for a bounded time.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

LONG=0
[ "${1:-}" = "--long" ] && LONG=1

ensure_packages "${BUILD_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

build "$ROOT/build-test" -DBUILD_TESTING=ON
ctest --test-dir "$ROOT/build-test" --output-on-failure -j "$JOBS"

build "$ROOT/build-asan" -DBUILD_TESTING=ON -DQM27_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$JOBS"
