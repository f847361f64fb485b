#!/usr/bin/env bash
# The runtime's folders stand in one order (runtime/README.md); a unit may
# include units of its own folder and of the folders before it, never of a
# folder after it, so the folders can form no cycle. Prints each include
# that breaks the order and fails.
set -euo pipefail
root=${1:?runtime folder}
order=(text frame access files output calendar messages flows people setup)
rank() { local i; for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
bad=0
for folder in "${order[@]}"; do
  own=$(rank "$folder")
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "runtime\/([a-z_]+)\/.*/\1/' <<<"$hit")
    [ "$target" = "$hit" ] && continue
    other=$(rank "$target")
    if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
      echo "${file#$root/}: $folder may not include runtime/$target/" >&2
      bad=1
    fi
  done < <(grep -rHn '#include "runtime/[a-z_]*/' "$root/$folder" || true)
done
for dir in "$root"/*/; do
  name=$(basename "$dir")
  [ "$(rank "$name")" -ge 0 ] || { echo "runtime/$name/ is not in the folder order" >&2; bad=1; }
done
exit $bad
