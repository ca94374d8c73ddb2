#!/usr/bin/env bash
# Runs a command with a small disk of its own, for a test to fill: a tmpfs of SIZE mounted in a
# private mount namespace, its folder in $VANDREL_SMALL_DISK (with_postgres.sh makes its cluster
# there). Mounting needs root; elsewhere the command runs without one and $VANDREL_SMALL_DISK unset.
# Usage: with_small_disk.sh SIZE COMMAND [ARGS...]
set -euo pipefail
size=$1
shift
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  exec "$@"
fi
if [ -z "${VANDREL_SMALL_DISK_MOUNTED:-}" ]; then
  # The mount lives and dies with the namespace: nothing is left mounted whatever becomes of the command.
  export VANDREL_SMALL_DISK_MOUNTED=1
  exec unshare --mount --propagation private "$0" "$size" "$@"
fi
disk=$(mktemp -d)
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"' EXIT
mount -t tmpfs -o "size=$size,mode=1777" vandrel-small-disk "$disk"
export VANDREL_SMALL_DISK="$disk"
"$@"
