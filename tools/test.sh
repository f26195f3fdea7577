#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets are built with clang (built only, so
# that code clang reads otherwise than gcc is caught here). --long also runs each fuzzer for a bounded
# time.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

LONG=0
[ "${1:-}" = "--long" ] && LONG=1

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" clang libclang-rt-14-dev
export QT_QPA_PLATFORM=offscreen

build "$ROOT/build-test" -DBUILD_TESTING=ON
ctest --test-dir "$ROOT/build-test" --output-on-failure -j "$JOBS"

build "$ROOT/build-asan" -DBUILD_TESTING=ON -DQM27_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$JOBS"

# The fuzz targets and the libraries they link, nothing else: the cheap part of the clang build.
FUZZ_TARGETS=(receive settings typedvalue)
build "$ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DQM27_FUZZ=ON -DBUILD_TESTING=OFF -- \
    "${FUZZ_TARGETS[@]/#/fuzz_}"

if [ "$LONG" = 1 ]; then
    # Each fuzzer runs for FUZZ_SECONDS (default 120) from the stored corpus; new inputs go to a scratch
    # corpus and any crash is written to build-fuzz/artifacts/ (copy it into fuzz/corpus/<target>/ to
    # keep it as a regression test), and the run fails.
    mkdir -p "$ROOT/build-fuzz/artifacts"
    for target in "${FUZZ_TARGETS[@]}"; do
        scratch="$ROOT/build-fuzz/corpus-$target"
        mkdir -p "$scratch"
        echo "fuzzing $target for ${FUZZ_SECONDS:-120} s"
        log="$ROOT/build-fuzz/fuzz-$target.log"
        if ! "$ROOT/build-fuzz/fuzz/fuzz_$target" -max_total_time="${FUZZ_SECONDS:-120}" -print_final_stats=1 \
            -artifact_prefix="$ROOT/build-fuzz/artifacts/$target-" "$scratch" "$ROOT/fuzz/corpus/$target" \
            >"$log" 2>&1; then
            tail -40 "$log"
            echo "fuzzer $target found a failure; its input is in build-fuzz/artifacts/"
            exit 1
        fi
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
    done
fi
