#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL: a cluster made in a temporary folder by an
# unprivileged user (nobody, when run as root), listening on 127.0.0.1 at a free port and on a
# socket in the folder, stopped and removed afterwards however the command ends. The command finds
# the database's URL in $VANDREL_TEST_PG, and a script that stops or starts it in
# $VANDREL_TEST_PG_CONTROL (stop|start). With $VANDREL_SMALL_DISK set, the cluster is made there.
# Usage: with_postgres.sh COMMAND [ARGS...]
set -euo pipefail
bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
work=$(mktemp -d ${VANDREL_SMALL_DISK:+-p "$VANDREL_SMALL_DISK"})
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$work"
  as=(runuser -u nobody --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
# A free port: the kernel names one, and it is taken again at once by the server.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/initdb" -D "$work/data" -U vandrel --auth=trust -E UTF8 >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log"; exit 1; }
options="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$work -c fsync=off -c max_connections=100"
# The command's way to stop and start the database under the programs it tests: control.sh stop|start.
control="$work/control.sh"
{
  echo '#!/usr/bin/env bash'
  printf 'case "$1" in\n'
  printf '  stop) %s;;\n' "$(printf '%q ' "${as[@]}" "$bin/pg_ctl" -D "$work/data" -m fast -w -t 60 stop)"
  printf '  start) %s;;\n' "$(printf '%q ' "${as[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
    -o "$options" start)"
  printf '  *) echo "usage: control.sh stop|start" >&2; exit 2;;\nesac\n'
} >"$control"
chmod 755 "$control"
"$control" start >/dev/null || { cat "$work/server.log"; exit 1; }
"${as[@]}" "$bin/createdb" -h "$work" -p "$port" -U vandrel scores
export VANDREL_TEST_PG="postgresql://vandrel@127.0.0.1:$port/scores"
export VANDREL_TEST_PG_CONTROL="$control"
"$@"
