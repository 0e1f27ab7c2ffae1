#!/usr/bin/env bash
# scripts/try.sh as a user runs it, on a virtual X server: the launcher's window appears; with the
# wizard walked through (walk_wizard, on the machine and database the script printed), every line
# it prints for another terminal runs as printed and reaches the machine and its database; Enter
# ends what it started but not a program of the user's own on that machine, the database server
# is stopped, nothing but the machine folder is left, and nothing was written outside the
# temporary folder.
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
try="" own=""
cleanup() {
    [ -n "$try" ] && kill "$try" 2>/dev/null
    [ -n "$own" ] && kill "$own" 2>/dev/null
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

machine="$trydir/machine"

# The lines for another terminal, as printed (indented by four blanks); the first sets the
# machine and the database server's socket.
sed -n '/one after the other:$/,/^Press Enter/p' "$work/out" | sed -n 's/^    //p' >"$work/lines"
[ "$(head -n1 "$work/lines")" = "export ORVANE_PREFIX='$machine' MYSQL_UNIX_PORT='$sock'" ] ||
    fail "no line that sets the machine and the database socket"
for program in ./config.exe ./rmscan stream-host ./Uninstall.exe; do
    grep -qF "$program" "$work/lines" || fail "no line runs $program"
done

# What the user does beside the launcher: a program of their own on that machine, in a home of
# their own, as a shell opened for those lines is.
mkdir -p "$work/user"
export HOME="$work/user"
(eval "$(head -n1 "$work/lines")" && exec sleep 600) &
own=$!

# The wizard, walked to its end on that machine and database server.
(eval "$(head -n1 "$work/lines")" && "$build/tests/scripts/walk_wizard" >"$work/wizard.log" 2>&1) ||
    fail "the wizard did not finish: $(cat "$work/wizard.log")"

# Every service the wizard asked for that the machine does not map printed "No host service is
# mapped to ..." in try.sh's terminal; what try.sh printed says what those lines are, by name.
grep -qF "No host service is mapped to" "$work/out" || fail "nothing says what the net lines are"
unmapped=0
while IFS=$'\t' read -r call outcome; do
    [ "$outcome" = "not mapped" ] || continue
    unmapped=$((unmapped + 1))
    service="${call#net st[a-z]* }"
    grep -qF "\"$service\"" "$work/out" || fail "the net line for \"$service\" is not explained"
done <"$machine/net.log"
[ "$unmapped" -gt 0 ] || fail "the wizard asked for no service"

# The lines, in one shell, one after the other; a window program runs until its window is shown.
cgi="$machine/drive_c/Program Files/Apache Group/Apache/cgi-bin"
{
    echo 'set -e'
    echo 'shown() {'
    echo '    for _ in $(seq 1 300); do'
    echo '        xwininfo -root -tree 2>/dev/null | grep -qF "(\"$1\" " && return 0'
    echo '        kill -0 "$2" 2>/dev/null || { echo "$1 ended" >&2; return 1; }'
    echo '        sleep 0.2'
    echo '    done'
    echo '    echo "no window of $1" >&2; return 1'
    echo '}'
    # A line with "cd ... &&" runs in a shell of its own, which the program is a child of; once
    # that shell has gone, nobody may reap the program at once, so a zombie counts as ended.
    echo 'end() {'
    echo '    local pids="$1 $(pgrep -P "$1" | tr "\n" " ")"'
    echo '    kill $pids 2>/dev/null || true'
    echo '    wait "$1" 2>/dev/null || true'
    echo '    for _ in $(seq 1 100); do'
    echo '        for pid in $pids; do'
    echo '            grep -qs "^State:[[:space:]]*[^Z]" "/proc/$pid/status" && { sleep 0.1; continue 2; }'
    echo '        done'
    echo '        return 0'
    echo '    done'
    echo '    return 1'
    echo '}'
    while IFS= read -r line; do
        case "$line" in
        *./config.exe) printf '%s & gui=$!; shown config.exe $gui; end $gui\n' "$line" ;;
        *./Uninstall.exe)
            printf '%s & gui=$!; shown Uninstall.exe $gui\n' "$line"
            # It removes the listed files a second after it opens.
            printf 'for _ in $(seq 1 100); do [ -e %q ] || break; sleep 0.1; done; end $gui\n' \
                "$cgi/config.exe"
            ;;
        *) printf '%s\n' "$line" ;;
        esac
    done <"$work/lines"
} >"$work/lines.sh"
(cd "$work/user" && bash ${TRY_TRACE:+-x} "$work/lines.sh" >"$work/lines.out" 2>&1) ||
    fail "the printed lines failed: $(cat "$work/lines.out")"
said() { grep -qF "$1" "$work/lines.out" || fail "the printed lines did not give $1: $(cat "$work/lines.out")"; }
said "Sample clip"                                       # rmscan read the clip's title
said "ADDING RESULT TO DATABASE /live/news.rm"           # livewatch
said "Adding media/sample.rm?start=10 into the active_connection table"  # countwatch
grep -q "Failed to connect" "$work/lines.out" && fail "a plug-in did not reach the database"
grep -qE "^[0-9]+[[:space:]]+/live/news.rm$" "$work/lines.out" || fail "no live connection row"
[ ! -e "$cgi/config.exe" ] || fail "the uninstaller removed nothing"

echo >&4
exec 4>&-
status=0
wait "$try" || status=$?
try=""
[ "$status" -eq 0 ] || fail "try.sh ended with $status after Enter"

kill -0 "$own" 2>/dev/null || fail "try.sh ended the user's own program on its machine"
grep -qF "Kept: the machine in $machine" "$work/out" || fail "the machine folder is not named"
[ -f "$machine/machine.ini" ] || fail "no machine in $machine"
[ -d "$machine/drive_c/Program Files/Apache Group/Apache/htdocs" ] || fail "Apache is not staged"
[ "$(ls -A "$trydir")" = machine ] || fail "more than the machine is left: $(ls -A "$trydir")"
! kill -0 "$server_pid" 2>/dev/null || fail "the database server (process $server_pid) still runs"
! mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 ||
    fail "the database server still answers"
# The folder's name comes from a file, so the search does not find itself.
printf '%s\n' "$trydir" >"$work/trydir"
left="$(grep -lzFf "$work/trydir" /proc/[0-9]*/environ /proc/[0-9]*/cmdline 2>/dev/null |
    grep -vx "/proc/$own/environ" | sed -e 's|^/proc/||' -e 's|/[a-z]*$||' | sort -u || true)"
[ -z "$left" ] || fail "programs of the try still run: $(for pid in $left; do
    grep -E '^(Name|State|PPid)' "/proc/$pid/status" | tr '\n' ' '
    tr '\0' ' ' <"/proc/$pid/cmdline"
    echo
done)"
[ -z "$(ls -A "$work/home")" ] || fail "the home folder was written: $(ls -A "$work/home")"
[ "$(find "$work/tmp" -mindepth 1 -maxdepth 1)" = "$trydir" ] ||
    fail "more than the try's folder in TMPDIR"
echo "try.sh: launcher shown on $DISPLAY, printed lines run after the wizard, ended with Enter,"
echo "the user's own program kept, server stopped, only the machine kept in $trydir"
