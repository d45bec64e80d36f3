#!/usr/bin/env bash
# Kills the game at every disk write of a first start, a gift start, a purchase and a game over
# (strace's fault injection: the Nth call of each writing system call on the saved state's files gets
# SIGKILL), then checks the saved state: the gift is paid exactly once, a purchase is whole or absent,
# the files beside the store (the device identifier, the game service's file, and their copies) each
# hold an old or a new content whole, and the next start finds the saves and leaves nothing stray.
#   tests/kill/every-write.sh LANERUN SETTINGS_JSON
# Exit 77 (skipped) where strace is missing or cannot trace.
set -uo pipefail
lanerun=$1
config=$2
if ! command -v strace >/dev/null; then echo "skipped: strace is missing (scripts/setup installs it)"; exit 77; fi
if ! strace -f -qq -o /dev/null true 2>/dev/null; then echo "skipped: strace cannot trace here"; exit 77; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lanerun-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
writes=pwrite64,write,ftruncate,fsync,fdatasync,unlink,unlinkat,rename,renameat,renameat2
failures=0

prefs() { "$lanerun" prefs "$@" --data-dir "$dir" --config "$config" 2>/dev/null; }
state() { prefs list | grep -E "^($1) " | tr '\n' '|'; }
# strace options that keep tracing and injection to the saved state's files and their directory
# (none while `everywhere` is set: every writing call of the process counts).
everywhere=
on_saves() {
  local d=$1
  [ -n "$everywhere" ] && return
  for p in "$d" "$d/prefs.sqlite3" "$d/prefs.sqlite3-wal" "$d/prefs.sqlite3-shm" "$d/prefs.sqlite3-journal" \
           "$d/device-id" "$d/device-id.copy"; do
    printf -- '-P\n%s\n' "$p"
  done
}

# The files beside the store: each copy of the identifier is missing or a whole identifier, and once
# the next start has run, both copies hold the same one. Each game-service file is missing where the
# base had none, else the base's or the finished run's content, whole; after the next start the copy
# holds what the file holds.
side_files() {
  local d=$1 when=$2 f
  for f in device-id device-id.copy; do
    if [ -e "$d/$f" ] && ! grep -qxE '[0-9a-f]{32}' "$d/$f"; then echo "$f is not a whole identifier"; fi
  done
  if [ "$when" = again ] && ! cmp -s "$d/device-id" "$d/device-id.copy"; then echo "device-id and its copy differ"; fi
  for f in game-service.json game-service.json.copy; do
    if [ -e "$d/$f" ]; then
      cmp -s "$d/$f" "$work/service-before" || cmp -s "$d/$f" "$work/service-after" || echo "$f is neither the old one nor the new one"
    elif [ -s "$work/service-before" ]; then
      echo "$f is gone"
    fi
  done
  if [ "$when" = again ] && [ -e "$d/game-service.json" ] && ! cmp -s "$d/game-service.json" "$d/game-service.json.copy"; then
    echo "game-service.json and its copy differ"
  fi
}

# every_point NAME BASE KEYS BEFORE AFTER AGAIN NOW COMMAND...: runs COMMAND on a copy of BASE once
# under strace to count each writing call on the saved state, then once per call, killed there. The
# KEYS it leaves must read BEFORE or AFTER; a plain start at NOW must then open them cleanly and
# leave them as they are, but for the gift (AGAIN = gift), whose start pays what is still due: AFTER.
every_point() {
  local name=$1 base=$2 keys=$3 before=$4 after=$5 again=$6 now=$7
  shift 7
  dir=$work/$name-count
  rm -rf "$dir"; cp -a "$base" "$dir"
  mapfile -t paths < <(on_saves "$dir")
  if [ -e "$base/game-service.json" ]; then cp "$base/game-service.json" "$work/service-before"; else : >"$work/service-before"; fi
  strace -f -qq -e trace=$writes "${paths[@]}" -o "$work/$name.trace" "$@" --data-dir "$dir" --config "$config" \
    >/dev/null 2>&1
  if [ -e "$dir/game-service.json" ]; then cp "$dir/game-service.json" "$work/service-after"; else : >"$work/service-after"; fi
  if [ "$(state "$keys")" != "$after" ]; then
    echo "$name: a run without a kill leaves $(state "$keys"), not $after"
    failures=$((failures + 1))
    return
  fi
  local killed=0
  declare -A count=()
  while read -r call; do count[$call]=$(( ${count[$call]:-0} + 1 )); done \
    < <(sed -E 's/^[0-9]+ +//; s/\(.*//' "$work/$name.trace" | grep -E "^(${writes//,/|})$")
  for call in "${!count[@]}"; do
    for ((n = 1; n <= count[$call]; n++)); do
      killed=$((killed + 1))
      dir=$work/$name-$call-$n
      rm -rf "$dir"; cp -a "$base" "$dir"
      mapfile -t paths < <(on_saves "$dir")
      { timeout 120 strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$n "${paths[@]}" \
          "$@" --data-dir "$dir" --config "$config" >/dev/null 2>&1; } 2>/dev/null  # no word of each kill
      local left
      left=$(state "$keys")
      if [ "$left" != "$before" ] && [ "$left" != "$after" ]; then
        echo "$name: killed at $call #$n: left $left, neither $before nor $after"
        failures=$((failures + 1))
      fi
      local wrong
      wrong=$(side_files "$dir" killed)
      if [ -n "$wrong" ]; then
        echo "$name: killed at $call #$n: $wrong"
        failures=$((failures + 1))
      fi
      # The next start opens the file cleanly; the gift's start pays what is still due.
      local want=$left
      [ "$again" = gift ] && want=$after
      "$lanerun" sim --scene start --seconds 1 --now "$now" --data-dir "$dir" --config "$config" >/dev/null 2>&1
      left=$(state "$keys")
      if [ "$left" != "$want" ]; then
        echo "$name: killed at $call #$n, then started again: $left, not $want"
        failures=$((failures + 1))
      fi
      wrong=$(side_files "$dir" again)
      if [ -n "$wrong" ]; then
        echo "$name: killed at $call #$n, then started again: $wrong"
        failures=$((failures + 1))
      fi
      # Nothing is left behind but the store, the identifier, the game service's file and their copies.
      local stray
      stray=$(ls -A "$dir" | grep -vxE 'prefs\.sqlite3|(device-id|game-service\.json)(\.copy)?' | tr '\n' ' ')
      if [ -n "$stray" ]; then
        echo "$name: killed at $call #$n, then started again: stray files $stray"
        failures=$((failures + 1))
      fi
      rm -rf "$dir"
    done
  done
  local calls=""
  for call in "${!count[@]}"; do calls+=" $call:${count[$call]}"; done
  echo "$name: killed at each of its $killed disk writes ($calls )"
  [ "$killed" -gt 0 ] || { echo "$name: no disk write was seen"; failures=$((failures + 1)); }
}

# The first start on an empty data directory: every writing call of the process, the device
# identifier's included; the next start pays the first gift if it is still due, and cleans up.
first=$work/first-base
mkdir -p "$first"
everywhere=1
every_point first-start "$first" "Coins|DaysCount|LastGiftDateTime" \
  "" \
  "Coins int 300|DaysCount int 1|LastGiftDateTime text Sunday, 20 December 2026|" gift 2026-12-20T10:00:00 \
  "$lanerun" sim --scene start --seconds 1 --now 2026-12-20T10:00:00
everywhere=

# The gift: day 1 taken on the 20th; the start on the 21st pays day 2 (900 coins) once.
gift=$work/gift-base
"$lanerun" sim --scene start --seconds 1 --now 2026-12-20T10:00:00 --data-dir "$gift" --config "$config" >/dev/null 2>&1
every_point gift "$gift" "Coins|DaysCount|LastGiftDateTime" \
  "Coins int 300|DaysCount int 1|LastGiftDateTime text Sunday, 20 December 2026|" \
  "Coins int 1200|DaysCount int 2|LastGiftDateTime text Monday, 21 December 2026|" gift 2026-12-21T10:00:00 \
  "$lanerun" sim --scene start --seconds 1 --now 2026-12-21T10:00:00

# A purchase on a day whose gift is taken: the magnet's first level for 1000 of 5000 coins.
shop=$work/shop-base
cp -a "$gift" "$shop"
dir=$shop
prefs set Coins 5000 >/dev/null
every_point purchase "$shop" "Coins|m_LvL" \
  "Coins int 5000|" \
  "Coins int 4000|m_LvL int 1|" same 2026-12-20T11:00:00 \
  "$lanerun" sim --scene start --seconds 1.5 --now 2026-12-20T11:00:00 --press StoreButton@0.3 --press MagnetBuy@0.8

# A game over on a day whose gift is taken, after an earlier one: the run's coins, the best distance
# and the leaderboard's file (every writing call of the process: the file's temporary copies too).
over=$work/over-base
cp -a "$gift" "$over"
"$lanerun" sim --seconds 6 --potatoes 0 --piece BarrierPiece --now 2026-12-20T11:00:00 --data-dir "$over" \
  --config "$config" >/dev/null 2>&1
dir=$over
[ -e "$over/game-service.json" ] || { echo "game over: the first run left no game-service.json"; failures=$((failures + 1)); }
before_over=$(state "Coins|HighScore")
# Both runs start on the barrier piece, which the runner, left alone, runs into; the second takes a
# coin first. What it leaves when nothing kills it comes from a copy, since the rest of the street
# (and so the distance) is the track pieces', which content may change.
over_run=("$lanerun" sim --seconds 6 --potatoes 0 --seed 7 --piece BarrierPiece --give Coin@0.5
  --now 2026-12-20T12:00:00)
cp -a "$over" "$work/over-whole"
"${over_run[@]}" --data-dir "$work/over-whole" --config "$config" >/dev/null 2>&1
dir=$work/over-whole
after_over=$(state "Coins|HighScore")
dir=$over
[ "$after_over" != "$before_over" ] || { echo "game over: the run changed neither the coins nor the best"; failures=$((failures + 1)); }
everywhere=1
every_point game-over "$over" "Coins|HighScore" \
  "$before_over" \
  "$after_over" same 2026-12-20T12:00:00 \
  "${over_run[@]}"
everywhere=

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
