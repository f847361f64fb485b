#!/bin/sh
# Restarts the web application of this installation's hosts on this
# machine, so that their pages read the new connection text. Each server
# lists itself in its registry store's "hosts" file while it runs, one line
# "<pid> <start> <boot> <machine>" (its start in clock ticks after the
# boot); only an entry that is still the server it names is signalled, never
# another installation's server or a process that took a listed id since.
# A bare id, as older lists have, counts for a Lumora server started before
# the list was written. The store is LUMORA_REGISTRY_ROOT, else
# data/registry in the working folder, as for the server and the tools.
# When no host is reached nothing is signalled: it says so and ends with
# status 3.
set -f
root="${LUMORA_REGISTRY_ROOT:-data/registry}"
hosts="$root/hosts"
boot=$(cat /proc/sys/kernel/random/boot_id 2>/dev/null)
machine=$(uname -n)

# start_of PID: field 22 of the process's stat, counted after its name in
# parentheses (which may hold blanks).
start_of() {
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  set -- ${stat##*)}
  [ $# -ge 20 ] || return 1
  shift 19
  echo "$1"
}

# started_by_list PID: a Lumora server that started by the second the list
# was last written.
started_by_list() {
  [ "$(cat "/proc/$1/comm" 2>/dev/null)" = lumora-server ] || return 1
  ticks=$(start_of "$1") || return 1
  btime=$(sed -n 's/^btime //p' /proc/stat)
  [ $((btime + ticks / $(getconf CLK_TCK))) -le "$(stat -c %Y "$hosts")" ]
}

reached=0
if [ -f "$hosts" ]; then
  while read -r pid start entry_boot entry_machine rest; do
    case "$pid" in '' | *[!0-9]*) continue ;; esac
    if [ -z "$start" ]; then
      started_by_list "$pid" || continue
    else
      [ "$entry_boot" = "$boot" ] && [ "$entry_machine" = "$machine" ] || continue
      [ "$(start_of "$pid")" = "$start" ] || continue
    fi
    kill -HUP "$pid" 2>/dev/null && reached=$((reached + 1))
  done <"$hosts"
fi
[ "$reached" -gt 0 ] && exit 0
echo "没有找到本安装在本机运行的Web服务器（$hosts），没有重新启动任何服务器：请重新启动本安装的Web服务器，修改才会起作用。" >&2
exit 3
