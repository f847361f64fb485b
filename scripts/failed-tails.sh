#!/usr/bin/env bash
# Prints the end of each failed test's output from a CTest log, so that a
# long run's last lines still say what failed and how.
# Usage: failed-tails.sh LastTest.log LastTestsFailed.log [lines]
set -uo pipefail
log=$1 failed=$2 lines=${3:-12}
[ -r "$log" ] && [ -r "$failed" ] || exit 0
shown=0
while IFS=: read -r _ name; do
  [ -n "$name" ] || continue
  shown=$((shown + 1))
  if [ "$shown" -gt 6 ]; then
    echo "  (further failures: see the output above)"
    break
  fi
  echo "--- $name"
  awk -v name="$name" '
    $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); inside = ($0 == name); n = 0; next }
    inside && /^<end of output>/ { inside = 0; next }
    inside { kept[n++ % keep] = $0; total = n }
    END { start = total > keep ? total - keep : 0
          for (i = start; i < total; i++) print "    " kept[i % keep] }
  ' keep="$lines" "$log"
done < "$failed"
