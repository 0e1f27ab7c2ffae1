#!/usr/bin/env bash
# The installer's server search (SearchDirs) against find -L -iname (both follow links), whole
# process, on the same Program Files tree of about 108,000 entries in a fresh machine. The name
# sought is not there, so both walk the whole tree. Prints the best wall time of each over RUNS runs and the ratio.
#   bench/walks/search_vs_find.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
bench="$build/bench/walks/walk_bench"
machine="$build/tools/machine/machine"
for tool in "$bench" "$machine"; do
    [ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORVANE_PREFIX="$work/machine"
"$machine" create >/dev/null
pf="$("$machine" path 'C:\Program Files')"
mkdir -p "$pf"
# 60 vendors x 20 products, each with 4 folders of 21 files and a read-me: 108,060 entries.
python3 - "$pf" <<'PY'
import os, sys
pf = sys.argv[1]
for v in range(60):
    for p in range(20):
        product = os.path.join(pf, f"Vendor{v:02}", f"Product {p:02}")
        for d in ("Bin", "Lib", "Data", "Help"):
            folder = os.path.join(product, d)
            os.makedirs(folder)
            for f in range(21):
                open(os.path.join(folder, f"File{f:02}.{d.lower()}"), "w").close()
        open(os.path.join(product, "ReadMe.txt"), "w").close()
PY
echo "tree: $(find "$pf" -mindepth 1 | wc -l) entries below $pf"

# Best milliseconds of one run of "$@" over $runs runs, output discarded.
best_ms() {
    local best="" start end ms
    "$@" >/dev/null || true  # warm the page cache
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null || true
        end=$(date +%s%N)
        ms=$(((end - start) / 1000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

s=$(best_ms "$bench" search 'C:\Program Files' rmserver.exe)
f=$(best_ms find -L "$pf" -iname rmserver.exe)
printf '%-26s %10s ms\n' "SearchDirs (walk_bench)" "$s" "find -L -iname" "$f"
awk -v a="$s" -v b="$f" 'BEGIN { printf "ratio SearchDirs / find: %.2f\n", a / b }'
