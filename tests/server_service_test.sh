#!/usr/bin/env bash
# The score server as an operator installs it: `cmake --install` into a temporary prefix puts
# vandrel-scores and its systemd unit there; systemd-analyze verifies the unit offline and rates its
# sandbox (exposure at most 2.0 of 10); the unit keeps the settings a public service must have; the
# installed program starts from elsewhere. Usage: server_service_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
unit=$work/usr/lib/systemd/system/vandrel-scores.service
[[ -x $work/usr/bin/vandrel-scores ]] || fail "no bin/vandrel-scores"
[[ -f $unit ]] || fail "no unit at lib/systemd/system"
grep -qx "ExecStart=$work/usr/bin/vandrel-scores .*" "$unit" || fail "the unit does not start the installed server"
for setting in DynamicUser=yes StateDirectory=vandrel-scores WorkingDirectory=/var/lib/vandrel-scores \
  ProtectSystem=strict PrivateTmp=yes NoNewPrivileges=yes 'RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX' \
  'MemoryMax=.*' 'TasksMax=[0-9]*' 'CapabilityBoundingSet=' 'KillSignal=SIGTERM'; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
systemd-analyze verify "$unit" || fail "systemd-analyze verify"
systemd-analyze security --offline=true --threshold=20 "$unit" >"$work/security.txt" 2>&1 ||
  { cat "$work/security.txt"; fail "the sandbox's exposure is above 2.0"; }
grep 'Overall exposure level' "$work/security.txt"
(cd "$work" && "$work/usr/bin/vandrel-scores" --help | grep -q -- '--trust-proxy') || fail "the installed server does not start"
echo "ok: installed with a sandboxed systemd unit"
