#!/usr/bin/env bash
# Builds the reader's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) apart from the main build, seeds a fresh corpus and fuzzes for a bounded time.
#   run_fuzz.sh SOURCE_ROOT WORK_DIR SEED_WRITER SECONDS
set -euo pipefail
src=$1 work=$2 seed_writer=$3 seconds=$4

mkdir -p "$work"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$src" "$src/rmscan/rm_reader.cpp" "$src/tests/rmscan/fuzz/rm_reader_fuzz.cpp" \
    -o "$work/rm_reader_fuzz"

corpus="$work/corpus"
rm -rf "$corpus" "$work/crashes"
mkdir -p "$corpus" "$work/crashes"
"$seed_writer" "$corpus"
# One file from a real producer, cut to its header section and the start of its data.
if command -v ffmpeg >/dev/null; then
    ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=0.5 -c:a ac3 \
        -metadata title=T -metadata author=A -f rm "$work/produced.rm"
    head -c 2048 "$work/produced.rm" >"$corpus/produced"
fi

cd "$work"
./rm_reader_fuzz -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
    -dict="$src/tests/rmscan/fuzz/rm.dict" -artifact_prefix="$work/crashes/" \
    -print_final_stats=1 "$corpus"
