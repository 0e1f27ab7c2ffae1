#!/usr/bin/env bash
# rmscan's header reader against ffprobe, whole process, on the same RealMedia files (made here by
# ffmpeg). Prints the mean wall time of one process for each tool and file.
#   bench/rmscan/reader_vs_ffprobe.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-200}"
reader="$build/bench/rmscan/rm_headers"
[ -x "$reader" ] || { echo "build first: $reader is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=60 -f lavfi \
    -i testsrc=size=176x144:rate=15:duration=60 -c:a ac3 -b:a 64k -c:v rv10 -b:v 200k \
    -metadata title="Benchmark clip" -metadata author=Bench -metadata copyright=none \
    -metadata comment="one minute" -f rm "$work/av60.rm"
ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=5 -c:a ac3 -f rm "$work/audio5.rm"

# Mean milliseconds per run of "$@" over $runs runs, output discarded.
mean_ms() {
    local start end
    "$@" >/dev/null  # warm the page cache
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.3f", ns / n / 1e6 }'
}

# What starting any process costs on this machine, for scale.
echo "process start alone (/bin/true): $(mean_ms /bin/true) ms"
printf '%-12s %10s %-10s %12s %12s %8s\n' file bytes "" rm_headers ffprobe ratio
for f in "$work/av60.rm" "$work/audio5.rm"; do
    r=$(mean_ms "$reader" "$f")
    p=$(mean_ms ffprobe -v error -show_entries format=duration:format_tags -of default=nw=1 "$f")
    printf '%-12s %10d %-10s %10s ms %10s ms %7.1fx\n' "$(basename "$f")" "$(stat -c %s "$f")" \
        "($runs runs)" "$r" "$p" "$(awk -v a="$p" -v b="$r" 'BEGIN { print a / b }')"
done
