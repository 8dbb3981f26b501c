#!/usr/bin/env bash
# What list-alarms costs in time and peak memory, on a store of many alarms
# and on a store of junk (one line of 256 MiB, with no line feed), against a
# reference nimbrel when one is given (another build, to compare with).
# Rounds are interleaved, so that a busy machine weighs on both alike;
# medians are shown.
# Usage: bench/list_alarms_cost.sh [build-dir] [reference-nimbrel]
#   LIST_ALARMS=20000 alarms of LIST_BODY_BYTES=1000 bytes, LIST_ROUNDS=7
set -euo pipefail
ours="${1:-build}/bin/nimbrel"
reference="${2:-}"
alarms="${LIST_ALARMS:-20000}"
body_bytes="${LIST_BODY_BYTES:-1000}"
rounds="${LIST_ROUNDS:-7}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/many" "$work/junk"
awk -v n="$alarms" -v b="$body_bytes" 'BEGIN {
  body = sprintf("%*s", b, ""); gsub(/ /, "x", body)
  for (i = 0; i < n; i++)
    printf "{\"id\":\"alarm-%016x\",\"agent\":\"agent-%d\",\"due\":\"2030-01-01T00:00:00Z\",\"created\":\"2026-01-01T00:00:00Z\",\"body\":\"%s\"}\n", i, i % 7, body
}' >"$work/many/alarms.jsonl"
truncate -s 256M "$work/junk/alarms.jsonl"

# seconds and peak KiB of one listing, as "S K"
one_run() {  # nimbrel store-dir
  SPT_HOME="$2" /usr/bin/time -f '%e %M' -o "$work/time" "$1" list-alarms >/dev/null 2>"$work/err" || true
  cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for store in many junk; do
  : >"$work/ours.$store"
  : >"$work/reference.$store"
  for _ in $(seq "$rounds"); do
    one_run "$ours" "$work/$store" >>"$work/ours.$store"
    if [ -n "$reference" ]; then one_run "$reference" "$work/$store" >>"$work/reference.$store"; fi
  done
done

echo "list-alarms, median of $rounds interleaved rounds (seconds, peak MiB):"
for store in many junk; do
  case $store in
    many) what="$alarms alarms of $body_bytes bytes ($(($(stat -c %s "$work/many/alarms.jsonl") / 1048576)) MiB)" ;;
    junk) what="one line of 256 MiB" ;;
  esac
  for who in ours reference; do
    [ -s "$work/$who.$store" ] || continue
    s=$(cut -d' ' -f1 <"$work/$who.$store" | median)
    k=$(cut -d' ' -f2 <"$work/$who.$store" | median)
    printf '  %-40s %-9s %6.2f s %8.1f MiB\n' "$what" "$who" "$s" "$(echo "$k / 1024" | bc -l)"
  done
done
