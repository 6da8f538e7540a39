#!/usr/bin/env bash
# Every form of the menus opened once on a new company, each checked to
# lie with its whole frame on the screen (its title bar with the close box
# within reach), those of a fixed single border without minimise and
# maximise, and closed by the window manager's close (Alt+F4); the cost
# allocation is opened a second time, at the place it saved.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start
activate GEP "Kávéfőző gép" 100000 10 10 10

SCREEN_W=1280
SCREEN_H=1024

# The window holding the focus once it is another than the main window.
FORM=""
wait_new_window() {  # description
  local rc=0
  probe_wait "$WAIT_WINDOW" --prefix wait-focused-not "$MAIN_PREFIX" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$1: no window of its own took the focus within $WAIT_WINDOW s (${PROBE_OUT})"
  FORM=$PROBE_OUT
}

# The frame openbox draws lies on the screen: its left, top and right
# edges and its title bar.
frame_on_screen() {  # window id description
  geometry "$1"
  frame_extents "$1"
  local x=$((GX - FL)) y=$((GY - FT)) w=$((GW + FL + FR))
  log "$2: frame ${w}x$((GH + FT + FB))+$x+$y (client ${GW}x${GH}+${GX}+${GY})"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt $SCREEN_W ] || [ $((y + FT)) -gt $SCREEN_H ]; then
    miss "$2: the frame ${w}x$((GH + FT + FB))+$x+$y is not on the ${SCREEN_W}x${SCREEN_H} screen"
  fi
}

# A form of a fixed single border: openbox offers neither minimise nor
# maximise on it (it draws the buttons it offers).
no_minimise() {  # window id description
  local a
  a=$(prop "$1" _NET_WM_ALLOWED_ACTIONS)
  log "$2: allowed $a"
  if allows "$1" _NET_WM_ACTION_MINIMIZE || allows "$1" _NET_WM_ACTION_MAXIMIZE_HORZ \
    || allows "$1" _NET_WM_ACTION_MAXIMIZE_VERT; then
    miss "$2: the window manager offers minimise or maximise ($a)"
  fi
}

# A form of a menu item, checked and closed. A form that shows a box as it
# opens (the year-end closing's before the year's first run) may show it
# before or after it takes the focus itself: the box is waited for and
# answered, then the form has the focus again.
# A form that goes to its place as it is activated is checked once it
# tells it has been activated (a step given by name).
form_on_screen() {  # menu key, index, description [fixed|""] [the box's title|""] [ready step]
  menu_item "$1" "$2"
  [ -z "${5:-}" ] || answer "$5" Return "" "box-$1-$2"
  wait_new_window "$3"
  local w=$FORM name
  name=$(window_name "$w")
  case "$name" in
    "Hiba!" | "Üzenet") die "$3: the box \"$name\" took the focus instead of the form" ;;
  esac
  [ -z "${6:-}" ] || "$6" "$w"
  shot "form-$1-$2"
  frame_on_screen "$w" "$3 (\"$name\")"
  [ "${4:-}" != fixed ] || no_minimise "$w" "$3 (\"$name\")"
  keys "$w" alt+F4
  wait_window_gone "$w"
  back_to_main
}

form_on_screen t 0 "general master data"
form_on_screen t 1 "register" fixed
form_on_screen t 2 "asset list"
form_on_screen t 3 "depreciation run" fixed
form_on_screen t 4 "reversal of the last run" fixed
# Before the year's first run the closing says so.
form_on_screen t 5 "year-end closing" fixed "Hiba!"
form_on_screen t 6 "conversion" fixed
form_on_screen t 7 "cost allocation" "" "" wait_allocation_ready
form_on_screen t 7 "cost allocation at its saved place" "" "" wait_allocation_ready
form_on_screen v 0 "backup" fixed
form_on_screen v 2 "printer settings" fixed
form_on_screen v 5 "client import"
gui_done
