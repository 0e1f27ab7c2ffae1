#!/usr/bin/env bash
# The copy page's folder copy (platform::CopyFolder) against cp -rL (both read through source
# links), whole process, on the same tree of about 74 MB in 22,000 entries, each into a fresh
# destination. Prints the best wall time of each over RUNS runs and the ratio.
#   bench/walks/copy_vs_cp.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
bench="$build/bench/walks/walk_bench"
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_PREFIX="$work/machine"  # host paths only; the machine is never created
# 200 folders of 109 files, sizes from 0 to about 13 KB: 22,000 entries, about 74 MB.
python3 - "$work/source" <<'PY'
import os, sys
source = sys.argv[1]
block = os.urandom(13600)
for d in range(200):
    folder = os.path.join(source, f"site{d // 20:02}", f"part{d:03}")
    os.makedirs(folder)
    for f in range(109):
        with open(os.path.join(folder, f"page{f:03}.html"), "wb") as out:
            out.write(block[: (f * 127 + d * 31) % 6800])
PY
echo "tree: $(find "$work/source" -mindepth 1 | wc -l) entries, $(du -sm --apparent-size "$work/source" | cut -f1) MB"

# Best milliseconds of one run of "$@" into a fresh $work/dest over $runs runs.
best_ms() {
    local best="" start end ms
    for ((i = 0; i <= runs; i++)); do
        rm -rf "$work/dest"
        sync
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000))
        # The first run only warms the page cache.
        if [ "$i" -gt 0 ] && { [ -z "$best" ] || [ "$ms" -lt "$best" ]; }; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

c=$(best_ms "$bench" copy "$work/source" "$work/dest")
p=$(best_ms cp -rL "$work/source" "$work/dest")
printf '%-26s %10s ms\n' "CopyFolder (walk_bench)" "$c" "cp -rL" "$p"
awk -v a="$c" -v b="$p" 'BEGIN { printf "ratio CopyFolder / cp -rL: %.2f\n", a / b }'
