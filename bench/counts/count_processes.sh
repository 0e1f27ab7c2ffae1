#!/usr/bin/env bash
# Sixteen streaming servers (stream-host with countwatch) at once, eight on each of two databases,
# their players on twelve spellings of one path that the server's collation takes for one. Prints
# the wall time of the run and fails when a database's count is not exact.
#   count_processes.sh BUILD-DIR [PLAYERS-PER-SERVER]
# Starts a private database server of its own (tests/fixtures/mariadb.sh) and stops it at the end.
set -euo pipefail
build=$(cd "$1" && pwd)
players=${2:-60}
leaving=$((players / 2))
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/count-processes.XXXXXX)
sock=$work/mysqld.sock
"$here/../../tests/fixtures/mariadb.sh" start "$work/server" "$sock" $((41000 + RANDOM % 9000)) >/dev/null
trap '"$here/../../tests/fixtures/mariadb.sh" stop "$work/server" "$sock" >/dev/null; rm -rf "$work"' EXIT
sql() { mariadb --no-defaults --socket="$sock" -uroot -N -e "$1"; }

spellings=(live/feed.rm LIVE/feed.rm Live/Feed.rm live/FEED.rm live/Feed.RM LIVE/FEED.RM
           live/feeD.rm lIve/feed.rm liVe/fEed.rm livE/feEd.rm live/fEED.rM LiVe/FeEd.Rm)
for d in 1 2; do
    sql "CREATE DATABASE bench$d; CREATE TABLE bench$d.active_connection(
         cid int(11) default NULL auto_increment, cpath TEXT default NULL,
         ccount int default NULL, primary key (cid))"
    mkdir -p "$work/db$d"
    echo "localhost bench$d root " >"$work/db$d/qmconfig.cfg"
done
for s in $(seq 1 16); do
    script=$work/server$s.txt
    : >"$script"
    for i in $(seq 1 "$players"); do
        printf 'connect %d\nurl %d %s?s=%d\n' "$i" "$i" "${spellings[$(((s + i) % 12))]}" "$s" >>"$script"
    done
    for i in $(seq 1 "$leaving"); do printf 'done %d\n' "$i" >>"$script"; done
done

start=$(date +%s.%N)
pids=()
for s in $(seq 1 16); do
    MYSQL_UNIX_PORT=$sock "$build/tools/stream-host/stream-host" --workdir "$work/db$((s % 2 + 1))" \
        --plugin "$build/monitor-plugins/countwatch.so" "$work/server$s.txt" \
        >"$work/server$s.out" 2>"$work/server$s.err" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
end=$(date +%s.%N)

status=0
expected=$((8 * (players - leaving)))
for d in 1 2; do
    got=$(sql "SELECT GROUP_CONCAT(ccount) FROM bench$d.active_connection")
    echo "bench$d: count $got, expected $expected"
    [ "$got" = "$expected" ] || status=1
done
printf '16 processes, %d players each (%d leaving), two databases, twelve spellings: %.2f s\n' \
    "$players" "$leaving" "$(awk "BEGIN { print $end - $start }")"
exit $status
