#!/usr/bin/env bash
# Takes the game screenshots of docs/images from the real game in its 540 x 960 window under Xvfb,
# tapping with xdotool where a player would, or letting the autoplay bot play. Each shot starts
# from a record of its own and saves the frame the run ends on. A release build shows no
# development overlay.
#
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]     (defaults: build/release, docs/images)
#
# SHOTS="screen_gunlist screen_regular" takes only those.
# Timings are in real seconds; on a slow machine raise TIDEFIRE_SHOT_SCALE (default 1) to stretch
# them all.
set -euo pipefail
BUILD=${1:-build/release}
OUT=${2:-docs/images}
GAME="$BUILD/app/tidefire"
LOCATE="$BUILD/tools/framing_check"
SET=Ketch83  # the set the records' experiment group (Ketch83Default) plays
[ -x "$GAME" ] || { echo "screenshots: no game at $GAME (build it first)" >&2; exit 2; }
[ -x "$LOCATE" ] || { echo "screenshots: no framing_check at $LOCATE (build the tools)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "screenshots: xdotool is missing (scripts/setup-deps.sh installs it)" >&2; exit 2; }

if [ -z "${TIDEFIRE_SHOT_INNER:-}" ]; then
  mkdir -p "$OUT"
  TIDEFIRE_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD" "$OUT"
fi

set -f  # actions are split into words, never expanded as file names
SCALE=${TIDEFIRE_SHOT_SCALE:-1}
WORK=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT

# shot NAME LEVEL_INDEX EXTRA SECONDS [ACTION ...]: plays from a record that has cleared every
# level before LEVEL_INDEX (EXTRA: more members of the record, "" for none); ACTIONs run in order:
# "wait S", "tap X Y" (window pixels from the top left, held 0.15 s), "click X Y" (the same without
# the hold), "key K", "until TEXT" (the game's log holds TEXT, at most two minutes), "tapuntil X Y
# TEXT" (taps until the log holds TEXT), "tapon KIND S" and "clickon KIND S" (tap or click where the
# first TNT crate or enemy, KIND tnt or enemy, of the shot's level stands S seconds after its play
# opens: framing_check finds the spot headless before the game starts);
# SECONDS after the last action the run ends and its last frame is saved.
# FLAGS, when set, are more options for the game.
shot() {
  local name=$1 index=$2 extra=$3 seconds=$4
  shift 4
  case " ${SHOTS:-$name} " in *" $name "*) ;; *) return 0 ;; esac
  # Resolve every "tapon" to a plain tap first, so that nothing slow runs beside the game.
  local resolved=() action
  for action in "$@"; do
    set -- $action
    if [ "$1" = tapon ] || [ "$1" = clickon ]; then
      local spot
      spot=$("$LOCATE" --set "$SET" --level $((index + 1)) --locate "$2" --settle "$3") ||
        { echo "screenshots: $name: no $2 on the screen" >&2; return 0; }
      action="${1%on} $spot"
    fi
    resolved+=("$action")
  done
  set -- "${resolved[@]}"
  local data="$WORK/$name"
  mkdir -p "$data/SaveData/UserData"
  printf '{"canSkipGdprCheck":true,"level":%d,"totalClearLevel":%d,"totalStartLevel":%d,"test0":"Ketch83Default"%s}\n' \
    "$index" "$index" "$index" "$extra" >"$data/SaveData/UserData/user_data.txt"
  # shellcheck disable=SC2086
  "$GAME" --data-dir "$data" --seed 1 --log-level info --screenshot "$data/shot.png" ${FLAGS:-} >"$data/console.log" 2>&1 &
  local pid=$!
  local win
  win=$(timeout 60 xdotool search --sync --name '^Tidefire$' | head -1) || true
  if [ -z "$win" ]; then
    echo "screenshots: $name: the game's window never showed (see $data/console.log)" >&2
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    return 0
  fi
  local start=$SECONDS
  for action in "$@"; do
    set -- $action
    case $1 in
      wait) sleep "$(echo "$2 * $SCALE" | bc -l)" ;;
      tap) xdotool mousemove --window "$win" "$2" "$3" mousedown 1 sleep 0.15 mouseup 1 ;;
      click) xdotool mousemove --window "$win" "$2" "$3" click 1 ;;  # a tap without the hold
      key) xdotool key --window "$win" "$2" ;;
      tapuntil)  # tap X Y every 1.5 s until the log holds TEXT, at most 80 times
        local x=$2 y=$3 k=0
        shift 3
        until grep -qF -- "$*" "$data/console.log" || [ $k -ge 80 ]; do
          xdotool mousemove --window "$win" "$x" "$y" mousedown 1 sleep 0.15 mouseup 1
          sleep 1.5
          k=$((k + 1))
        done ;;
      until)  # at most two minutes
        local n=0
        until grep -qF -- "${*:2}" "$data/console.log" || [ $n -ge 1200 ]; do sleep 0.1; n=$((n + 1)); done ;;
    esac
  done
  sleep "$(echo "$seconds * $SCALE" | bc -l)"
  kill -TERM "$pid" 2>/dev/null || true  # the game ends cleanly and saves its last frame
  wait "$pid" || true
  if [ -f "$data/shot.png" ]; then cp "$data/shot.png" "$OUT/$name.png"; echo "screenshots: $OUT/$name.png"
  else echo "screenshots: $name: no frame saved" >&2; fi
}

GUNS=',"gunTypes":[0,1,2],"gunType":1'
shot screen_regular 2 "" 6
shot screen_tutorial 0 "" 5
# Play in Ketch83's first levels, tapped once play is open and the camera has settled (four
# seconds after the level starts; its intro takes about one). The frame is taken a set time after
# the tap: a shot in flight (its tracer; the bullet takes about a tenth of a second, so now and then
# the frame lands after the hit: take it again), the muzzle flash as the shot leaves, the blood of
# the hit, a TNT crate blowing up beside the enemy (the bullet's flight, the crate's fuse, then the
# flash, fireball and debris).
START="until [GameManager.CoStartLevel]"
shot feel_shot 2 "" 0.07 "$START" "wait 4" "clickon enemy 3"
shot feel_muzzle_flash 2 "" 0.02 "$START" "wait 4" "clickon enemy 3"
shot feel_hit 2 "" 0.14 "$START" "wait 4" "clickon enemy 3"
shot feel_explosion 1 "" 0.25 "$START" "wait 4" "tapon tnt 3"
# A clear (the expert bot on Ketch83's fourth level, just after its last enemy falls) and a failure
# (no taps on the fifteenth: the enemies' fire throws the user's fighter down).
FLAGS=--autoplay shot combat_clear 3 "" 0.6 "until CoClearLevel"
# A fall into the sea: with no taps on the fifteenth level the enemies' fire throws the user's
# fighter off its block in front of the camera; the level fails the moment it reaches the water,
# which marks the splash. The frame is taken 0.3 s later: the splash stands below the user's block,
# the shark comes in from the side, and the failure banner grows over the towers. The shark's place
# varies from run to run; take it again when its fin is off the frame.
shot feel_splash_shark 14 "" 0.3 "until CoFailedLevel"
shot combat_failure 14 "" 0.6 "until CoFailedLevel"
shot screen_gunlist 2 "$GUNS" 2 "wait 6" "tap 465 780"
# The skin button shows once a rewarded advertisement has loaded (the stand-in's load line does not
# always reach the console, so the script taps the button's place until the advertisement starts);
# the stand-in advertisement plays first, and once it has been watched the skin is presented.
shot screen_skinreward 2 "" 1.5 "tapuntil 75 780 StartReward" "until [info] True"
# Level 5 holds a boss: the bot clears it, and after the clear banner the machine gun is handed out.
FLAGS=--autoplay shot screen_gunreward 4 "" 4 "until CoClearLevel"
