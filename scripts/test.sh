#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test; then builds again with the
# address and undefined-behaviour sanitizers and runs every test once more. Non-zero on any
# failure, and on any sanitizer report, also one from a program that a test started.
#   BUILD_DIR           the plain build (default build/)
#   SANITIZE_BUILD_DIR  the sanitized build (default build-san/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
san_build="${SANITIZE_BUILD_DIR:-$root/build-san}"
jobs="$(nproc)"

bash "$root/scripts/install-deps.sh"

# Line tables are enough for a backtrace, and build in two thirds of the time of full debug
# information.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build "$build" --parallel "$jobs"
failed=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || failed=1

echo "== The same tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# Built with clang: its one sanitizer runtime writes undefined-behaviour reports to the log file
# too, also from the plug-ins; GCC's separate runtimes write those to standard error only. Not
# optimised, with line tables and linked by lld, it builds in about half the time; the checks are
# the same, and the tests wait on timers and processes more than they compute.
cmake -S "$root" -B "$san_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON \
    -DORVANE_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
cmake --build "$san_build" --parallel "$jobs"
# A program that a test starts may end its report with an exit status its test does not look at,
# so every report also goes to a file of its own, and any file there fails the run.
reports="$san_build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# The fuzz target brings its own sanitizers and has run in the first pass already.
(cd "$san_build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 \
    --exclude-regex '^rm_reader_fuzz$') || failed=1
if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "== $report"
        cat "$report"
    done
    echo "Sanitizer reports: $(ls "$reports" | wc -l) (in $reports)" >&2
    failed=1
fi
exit "$failed"
