#!/bin/sh
# Restarts the web application of every host of the installation, so its
# pages read the new connection text. The hosts of one installation share
# its registry store; one that lists them (a "hosts" file of process ids,
# as deploy/hosts.sh writes) is restarted host by host, otherwise every
# running Lumora server on this machine is. Fails when no server is reached.
hosts="${LUMORA_REGISTRY_ROOT:-/etc/lumorasoft/quellin}/hosts"
if [ -s "$hosts" ]; then
  reached=0
  while read -r pid; do
    case "$pid" in ''|*[!0-9]*) continue ;; esac
    # Only a Lumora server: a listed id that a new process took is left alone.
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = lumora-server ] || continue
    kill -HUP "$pid" 2>/dev/null && reached=$((reached + 1))
  done <"$hosts"
  [ "$reached" -gt 0 ]
  exit
fi
exec pkill -HUP -x lumora-server
