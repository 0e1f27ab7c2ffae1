#!/usr/bin/env bash
# scripts/try.sh as a user runs it, on a virtual X server: the launcher's window appears, Enter
# ends it all, the database server is stopped, no program of the try is left running, and nothing
# was written outside the temporary folder.
#   test_try.sh SOURCE_ROOT BUILD_DIR WORK_DIR
set -euo pipefail
src=$1 build=$2 work=$3

rm -rf "$work"
mkdir -p "$work/tmp" "$work/home"
work="$(realpath "$work")"
fail() {
    echo "FAIL: $*" >&2
    echo "--- try.sh said:" >&2
    cat "$work/out" >&2 || true
    exit 1
}

# Without a display it says so in one line and ends with a failure.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY SKIP_BUILD=1 BUILD_DIR="$build" bash "$src/scripts/try.sh" \
    >"$work/out" 2>&1 </dev/null
status=$?
set -e
[ "$status" -ne 0 ] || fail "succeeded without a display"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "more than one line without a display"
grep -q xvfb-run "$work/out" || fail "no hint how to get a display"

# A virtual X server of our own; it tells its display number when it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
try=""
cleanup() {
    [ -n "$try" ] && kill "$try" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    return 0
}
trap cleanup EXIT
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkfifo "$work/in"
HOME="$work/home" TMPDIR="$work/tmp" SKIP_BUILD=1 BUILD_DIR="$build" \
    bash ${TRY_TRACE:+-x} "$src/scripts/try.sh" <"$work/in" >"$work/out" 2>&1 &
try=$!
exec 4>"$work/in"

# The launcher's window: a top-level window of the program `setup` (its class names it).
shown=0
for _ in $(seq 1 300); do
    if xwininfo -root -tree 2>/dev/null | grep -q '("setup" '; then
        shown=1
        break
    fi
    kill -0 "$try" 2>/dev/null || fail "try.sh ended before the launcher appeared"
    sleep 0.2
done
[ "$shown" = 1 ] || fail "the launcher's window did not appear"

trydir="$(find "$work/tmp" -mindepth 1 -maxdepth 1)"
[ "$(echo "$trydir" | wc -l)" -eq 1 ] || fail "expected one folder in TMPDIR, found: $trydir"
sock="$trydir/mysqld.sock"
mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 ||
    fail "the database server does not answer on $sock"
server_pid="$(cat "$trydir/mariadb/mariadbd.pid")"

echo >&4
exec 4>&-
status=0
wait "$try" || status=$?
try=""
[ "$status" -eq 0 ] || fail "try.sh ended with $status after Enter"

grep -qF "The machine is in $trydir/machine" "$work/out" || fail "the machine folder is not named"
[ -f "$trydir/machine/machine.ini" ] || fail "no machine in $trydir/machine"
[ -d "$trydir/machine/drive_c/Program Files/Apache Group/Apache/htdocs" ] ||
    fail "Apache is not staged"
! kill -0 "$server_pid" 2>/dev/null || fail "the database server (process $server_pid) still runs"
! mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 ||
    fail "the database server still answers"
left="$(grep -lzF "$trydir" /proc/[0-9]*/environ /proc/[0-9]*/cmdline 2>/dev/null || true)"
[ -z "$left" ] || fail "programs of the try still run: $left"
[ -z "$(ls -A "$work/home")" ] || fail "the home folder was written: $(ls -A "$work/home")"
[ "$(find "$work/tmp" -mindepth 1 -maxdepth 1)" = "$trydir" ] ||
    fail "more than the try's folder in TMPDIR"
echo "try.sh: launcher shown on $DISPLAY, ended with Enter, server stopped, machine kept in $trydir"
