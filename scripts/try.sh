#!/usr/bin/env bash
# Tries the system on this display: builds what is missing, makes a fresh machine with Apache and
# the streaming server staged in a new temporary folder, starts a private database server there
# and opens the launcher of the installation media. It prints the lines that run the installed
# programs on that machine. Enter (or Ctrl-C) ends what it started and removes all it made but the
# machine folder, which stays, so the installed files can be looked at.
#   BUILD_DIR   the build folder (default build/)
#   SKIP_BUILD  1: the build is there, do not install packages nor build
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${BUILD_DIR:-$root/build}")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "try.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session, or under a virtual one: xvfb-run -a bash scripts/try.sh" >&2
    exit 1
fi

if [ "${SKIP_BUILD:-0}" != 1 ]; then
    bash "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON
    cmake --build "$build" --parallel "$(nproc)" --target installation_media machine stream-host
fi
media="$build/installation-media"
machine_tool="$build/tools/machine/machine"
stream_host="$build/tools/stream-host/stream-host"
for needed in "$media/setup" "$media/tavikV2/config.exe" "$media/tavikV2/Uninstall.exe" \
    "$media/tavikV2/tavik_bin/rmscan" "$machine_tool" "$stream_host"; do
    [ -x "$needed" ] || { echo "try.sh: $needed is missing; build first" >&2; exit 1; }
done

work="$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/orvane-try.XXXXXX")")"
machine="$work/machine"
db="$work/mariadb"
sock="$work/mysqld.sock"

# Every program that this run starts, and every program those start, carries this token in its
# environment: that is how they are found at the end. A program the user starts on the machine
# (with ORVANE_PREFIX, as printed below) does not carry it, so it is left alone.
token="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
programs_of_this_run() {
    grep -lzxF "ORVANE_TRY_RUN=$token" /proc/[0-9]*/environ 2>/dev/null |
        sed -e 's|^/proc/||' -e 's|/environ$||' || true
}

finish() {
    trap - EXIT INT TERM
    # The database server first, by its own shutdown, which waits until it has gone.
    bash "$root/tests/fixtures/mariadb.sh" stop "$db" "$sock" >/dev/null || true
    local pids
    pids="$(programs_of_this_run)"
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill -TERM $pids 2>/dev/null || true
        for _ in $(seq 1 50); do
            pids="$(programs_of_this_run)"
            [ -z "$pids" ] && break
            sleep 0.1
        done
        # shellcheck disable=SC2086
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
    fi
    # Everything beside the machine folder: the database's data and logs, its socket, the
    # programs' home and the example script.
    find "$work" -mindepth 1 -maxdepth 1 ! -name machine -exec rm -rf {} + || true
    if [ -d "$machine" ]; then
        echo "Stopped. Kept: the machine in $machine ($(du -sh "$machine" | cut -f1); drive C: is"
        echo "$machine/drive_c); remove it with: rm -rf '$work'"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM

"$machine_tool" --prefix "$machine" create >/dev/null
"$machine_tool" --prefix "$machine" stage-apache
"$machine_tool" --prefix "$machine" stage-streaming-server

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
env ORVANE_TRY_RUN="$token" bash "$root/tests/fixtures/mariadb.sh" start "$db" "$sock" "$port" \
    >/dev/null

# The streaming server's content folder, where the wizard points the site's basedir, holds a
# short clip for rmscan; and a script that plays one live connection to the plug-ins.
content="$machine/drive_c/Program Files/Real/Helix Server/Content"
mkdir -p "$content"
if command -v ffmpeg >/dev/null; then
    ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=2.5 -c:a ac3 -b:a 64k \
        -metadata title="Sample clip" -f rm "$content/sample.rm" || rm -f "$content/sample.rm"
fi
cat >"$work/livewatch.txt" <<'SCRIPT'
# A mount point, as the server registers it, and one live connection to it: livewatch sees the
# connection's property appear under LiveConnections once its LongName and FileName are there
# (hold queues the watch's callbacks, deliver hands them over), and records /live/news.rm.
add Mounts composite
add Mounts.live composite
add Mounts.live.MountPoint string /live/
hold
add LiveConnections.c1 composite
add LiveConnections.c1.LongName buffer Mounts.live
add LiveConnections.c1.FileName buffer news.rm
deliver
# A player connection asking for a clip: countwatch counts its path up, and down at done.
connect 1
url 1 media/sample.rm?start=10
done 1
SCRIPT

# The programs keep to the temporary folder: the machine, the database socket, and a home, a
# configuration and a cache folder of their own. The display's key stays where it was.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
xauthority="${XAUTHORITY:-${HOME:+$HOME/.Xauthority}}"
launcher_env=(
    ORVANE_TRY_RUN="$token"
    ORVANE_PREFIX="$machine" MYSQL_UNIX_PORT="$sock" HOME="$work/home"
    XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/runtime}"
)
if [ -n "$xauthority" ] && [ -f "$xauthority" ]; then
    launcher_env+=(XAUTHORITY="$xauthority")
fi
(cd "$media" && exec env "${launcher_env[@]}" ./setup) &

# A text in single quotes, for a shell.
quoted() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
cgi='"$ORVANE_PREFIX/drive_c/Program Files/Apache Group/Apache/cgi-bin"'
cat <<TEXT
The machine is $machine (drive C: is $machine/drive_c).
The database server listens on $sock (user root, no password).
The launcher is open: its last button starts the wizard (database "localhost", user root, no
password). While it works, the wizard asks for the services "mysql", "rmserver" and "Helix Server"
to be started or stopped, and this terminal shows "No host service is mapped to ...; nothing was
done." for each: this machine has none of them (the database server above is running already, and
the streaming server is stream-host, below), so there is nothing to do and the wizard goes on.
Once the wizard has finished, these lines run the installed programs on this machine
in another terminal, one after the other:
    export ORVANE_PREFIX=$(quoted "$machine") MYSQL_UNIX_PORT=$(quoted "$sock")
    cd $cgi   # config.exe, rmscan, system.conf
    ./config.exe
TEXT
# The clip's row has the playback address that the wizard wrote to system.conf.
[ -f "$content/sample.rm" ] && cat <<'TEXT'
    mariadb --no-defaults -uroot realmedia -e "INSERT INTO realmediadatabase (rplayback) VALUES ('$(sed -n 's/^virtualdir=//p' system.conf | tr -d '\r')/sample.rm')"
    ./rmscan 'C:\Program Files\Real\Helix Server\Content\sample.rm' root null title realmedia realmediadatabase rtitle
    mariadb --no-defaults -uroot realmedia -e 'SELECT rplayback, rtitle FROM realmediadatabase'
TEXT
cat <<TEXT
    cd "\$ORVANE_PREFIX/drive_c/Program Files/Real/Helix Server/Bin"   # qmconfig.cfg, ../plugins
    $(quoted "$stream_host") --plugin ../plugins/livewatch.so --plugin ../plugins/countwatch.so $(quoted "$work/livewatch.txt")
    mariadb --no-defaults -uroot realmedia -e 'SELECT * FROM live_connection'
    cd "\$ORVANE_PREFIX/drive_c/Program Files/Orvane" && ./Uninstall.exe
Press Enter here to end what this started and stop the database server; the machine folder stays.
TEXT
read -r _ || true
