#!/usr/bin/env bash
# Tries the system on this display: builds what is missing, makes a fresh machine with Apache and
# the streaming server staged in a new temporary folder, starts a private database server there
# and opens the launcher of the installation media. Enter (or Ctrl-C) ends it all; the machine
# folder stays, so the installed files can be looked at.
#   BUILD_DIR   the build folder (default build/)
#   SKIP_BUILD  1: the build is there, do not install packages nor build
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "try.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session, or under a virtual one: xvfb-run -a bash scripts/try.sh" >&2
    exit 1
fi

if [ "${SKIP_BUILD:-0}" != 1 ]; then
    bash "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON
    cmake --build "$build" --parallel "$(nproc)" --target installation_media machine
fi
media="$build/installation-media"
machine_tool="$build/tools/machine/machine"
for needed in "$media/setup" "$machine_tool"; do
    [ -x "$needed" ] || { echo "try.sh: $needed is missing; build first" >&2; exit 1; }
done

work="$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/orvane-try.XXXXXX")")"
machine="$work/machine"
db="$work/mariadb"
sock="$work/mysqld.sock"

# A port nobody listens on, for the database server's TCP side (the programs use the socket).
port=""
for _ in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || { echo "try.sh: no free port found" >&2; exit 1; }

# Every program of the try carries this machine in its environment, also those the launcher
# starts on its own: that is how they are found at the end.
programs_of_machine() {
    grep -lzxF "ORVANE_PREFIX=$machine" /proc/[0-9]*/environ 2>/dev/null |
        sed -e 's|^/proc/||' -e 's|/environ$||' || true
}

finish() {
    trap - EXIT INT TERM
    local pids
    pids="$(programs_of_machine)"
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill -TERM $pids 2>/dev/null || true
        for _ in $(seq 1 50); do
            pids="$(programs_of_machine)"
            [ -z "$pids" ] && break
            sleep 0.1
        done
        # shellcheck disable=SC2086
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
    fi
    bash "$root/tests/fixtures/mariadb.sh" stop "$db" "$sock" || true
    echo "The machine is in $machine (drive C: is $machine/drive_c)."
}
trap finish EXIT
trap 'exit 130' INT TERM

"$machine_tool" --prefix "$machine" create >/dev/null
"$machine_tool" --prefix "$machine" stage-apache
"$machine_tool" --prefix "$machine" stage-streaming-server
bash "$root/tests/fixtures/mariadb.sh" start "$db" "$sock" "$port"

# The programs keep to the temporary folder: the machine, the database socket, and a home, a
# configuration and a cache folder of their own. The display's key stays where it was.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
xauthority="${XAUTHORITY:-${HOME:+$HOME/.Xauthority}}"
launcher_env=(
    ORVANE_PREFIX="$machine" MYSQL_UNIX_PORT="$sock" HOME="$work/home"
    XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/runtime}"
)
if [ -n "$xauthority" ] && [ -f "$xauthority" ]; then
    launcher_env+=(XAUTHORITY="$xauthority")
fi
(cd "$media" && exec env "${launcher_env[@]}" ./setup) &

echo "The launcher is open (its last button starts the wizard; the database is \"localhost\","
echo "user root, no password). Press Enter here to end it and stop the database server."
read -r _ || true
