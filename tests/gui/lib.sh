# Harness of the real-window scenarios: a private X display with openbox on
# its stock configuration, the built program under a temporary HOME, real
# input through xdotool, focus, window names, geometry and pixels through
# the probe (probe.cpp; xprop only for a few window properties), the
# company database through sqlite3 or psql. Sourced by one script per
# scenario, which is registered in CMakeLists.txt beside this file with
# vidrol_gui_scenario(<script name> ENGINES <engines>):
#
#   . "$(dirname "$0")/lib.sh"
#   gui_init "$@"        # --engine sqlite|postgresql --program <vidrol> --probe <probe> --out <folder>
#                        # --sqlite-folding <module> [--seconds <safety bound>]
#   gui_start            # display, window manager, keyboard, HOME, the program
#   ...steps...
#   gui_done
#
# Every wait is bounded on its own; the bound on the whole scenario is only
# a safety net. Keys and text go out only after the expected window holds
# the focus. Pixels are read by the probe (probe.cpp), one small request to
# the X server each, so a loaded machine slows a check but does not starve
# it. On failure the screenshots, the program's output and the
# log stay in the output folder, whose path is printed; everything started
# here is stopped on any exit.
#
# A step waits for the state it acts on or checks, never for a time: the
# X server gives a window the focus before the program has taken it, and
# the program writes after a click while the scenario reads. The waits:
#   wait_focused_window NAME       a window of that title holds the focus
#   wait_focused_other NAME        a window of another title than NAME holds
#                                  the focus (a form opened over NAME)
#   wait_ready W DESCRIPTION       the program has taken W's focus: W holds
#                                  it and a focus outline is drawn in it (for
#                                  windows whose focused control draws one;
#                                  keys typed before may reach no control, or
#                                  be undone by what the window does as it is
#                                  activated); wait_focused_ready NAME both
#   wait_no_popup DESCRIPTION      no menu or completion list is open: keys
#                                  would go to it
#   wait_widget_focus, wait_outline_within
#                                  that control holds the focus: before text
#                                  is typed into it
#   answer TITLE KEY W (errands.sh)
#                                  a box that comes with or after its form
#                                  (the form may take the focus first): waits
#                                  for the box, answers it, waits for W again
#   wait_text_shown W X Y W H MIN DESCRIPTION
#                                  text is drawn there: what a form shows once
#                                  it has read its data
#   wait_white_shown W X Y W H DESCRIPTION
#                                  a white field or list is drawn there
#   wait_db DESCRIPTION SQL ROWS   the company database shows those rows:
#                                  for what the program writes after a click
#                                  without a box after its commit
#   wait_rows (errands.sh)         a grid shows that many rows; click_row
#                                  clicks a row and waits for it to be current
#                                  (row_y: a row's place, or the step fails);
#                                  wait_row_text: a row shows its text (a grid
#                                  laid out empty before it reads its rows)
#   search_text, wait_period_form, run_date_focus (errands.sh)
#                                  the search form's text, a period form that
#                                  has read the company, the run's date field
# Every read of the company database (db) waits for the program's commit
# as long as a window wait does, on both engines. A place computed from
# the screen that cannot be read fails its step by name.

set -euo pipefail

GUI_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OPENBOX_RC=/etc/xdg/openbox/rc.xml
# 96 dpi: one pixel is 15 twips.
TWIPS_PER_PIXEL=15
# Default bounds, in seconds.
WAIT_WINDOW=${VIDROL_GUI_WAIT_WINDOW:-20}
WAIT_FOCUS=${VIDROL_GUI_WAIT_FOCUS:-10}
# A read of the company database waits this long for the program's commit.
WAIT_DB=$WAIT_WINDOW

ENGINE=sqlite
PROGRAM=""
PROBE=""
# The program's SQLite functions for the shell (tests/common/SqliteFolding.cpp):
# without them the shell cannot write an inventory number.
SQLITE_FOLDING=""
OUT=""
SCENARIO=$(basename "$0" .sh)
TMP=""
XVFB_PID=""
WM_PID=""
PROG_PID=""
PG_DB=""
WATCHDOG_PID=""
LIMIT=900
SHOT_NO=0
FAILURES=0
# Milliseconds since the epoch, without starting a process: the harness
# starts as few as it can, as every process costs a busy machine dearly.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; NOW=$((t / 1000)); }
now_ms
T0=$NOW

# A pause without a process: a read with a time-out on a pipe nobody
# writes (made in gui_init).
PAUSE_FD=""
pause() {  # seconds
  if [ -n "$PAUSE_FD" ]; then
    read -r -t "$1" -u "$PAUSE_FD" _ || true
  else
    sleep "$1"
  fi
}

log() {
  now_ms
  local ms=$(( NOW - T0 ))
  printf '[%3d.%03d] %s\n' $((ms / 1000)) $((ms % 1000)) "$*" >&2
}

# A fatal failure: the step cannot go on.
DYING=""
die() {
  log "FAIL: $*"
  FAILURES=$((FAILURES + 1))
  if [ -z "$DYING" ]; then
    DYING=1
    shot failure || true
    where_is_focus || true
    # For a look at the window by hand: the display stays for that long.
    if [ -n "${VIDROL_GUI_HOLD:-}" ]; then
      log "holding DISPLAY=$DISPLAY HOME=$HOME for ${VIDROL_GUI_HOLD} s"
      sleep "$VIDROL_GUI_HOLD" &
      wait $! || true
    fi
  fi
  exit 1
}

# A failed expectation: recorded, the scenario goes on where it can.
miss() {
  log "FAIL: $*"
  FAILURES=$((FAILURES + 1))
  shot "miss" || true
}

expect_eq() {  # description actual expected
  if [ "$2" == "$3" ]; then
    log "ok: $1 = $3"
  else
    miss "$1: expected [$3], got [$2]"
  fi
}

require_eq() {
  [ "$2" == "$3" ] || die "$1: expected [$3], got [$2]"
  log "ok: $1 = $3"
}

usage() {
  echo "usage: $0 --engine sqlite|postgresql --program <vidrol> --probe <probe> --out <folder>" \
       "--sqlite-folding <module> [--seconds <bound>]" >&2
  exit 2
}

gui_init() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --engine) ENGINE=$2; shift 2 ;;
      --program) PROGRAM=$2; shift 2 ;;
      --probe) PROBE=$2; shift 2 ;;
      --sqlite-folding) SQLITE_FOLDING=$2; shift 2 ;;
      --out) OUT=$2; shift 2 ;;
      --seconds) LIMIT=$2; shift 2 ;;
      *) usage ;;
    esac
  done
  [ -n "$PROGRAM" ] && [ -n "$PROBE" ] && [ -n "$OUT" ] && [ -n "$SQLITE_FOLDING" ] || usage
  case "$ENGINE" in sqlite|postgresql) ;; *) usage ;; esac
  [ -x "$PROGRAM" ] || { echo "The program is not built: $PROGRAM" >&2; exit 1; }
  [ -x "$PROBE" ] || { echo "The pixel probe is not built: $PROBE" >&2; exit 1; }
  [ -f "$SQLITE_FOLDING" ] || { echo "The SQLite functions are not built: $SQLITE_FOLDING" >&2; exit 1; }

  local missing=() p
  local need=(Xvfb openbox xdotool xprop xwininfo setxkbmap xclip timeout)
  if [ "$ENGINE" = sqlite ]; then need+=(sqlite3); else need+=(psql); fi
  for p in "${need[@]}"; do command -v "$p" >/dev/null || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing programs: ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
    exit 1
  fi
  [ -f "$OPENBOX_RC" ] || { echo "openbox's stock configuration is missing: $OPENBOX_RC" >&2; exit 1; }

  if [ "$ENGINE" = postgresql ] && [ -z "${VIDROL_TEST_PG_HOST:-}" ]; then
    case "${CI:-}" in
      true|1|yes) echo "No PostgreSQL test cluster (VIDROL_TEST_PG_*): scripts/test.sh starts it" >&2; exit 1 ;;
    esac
    echo "No PostgreSQL test cluster (VIDROL_TEST_PG_*): skipped"
    exit 77
  fi

  rm -rf "$OUT"
  mkdir -p "$OUT"
  exec > >(tee "$OUT/scenario.log") 2>&1
  # VIDROL_GUI_TRACE=1: every command with its time in trace.txt, to see
  # where a scenario spends its time.
  if [ -n "${VIDROL_GUI_TRACE:-}" ]; then
    exec {trace_fd}>"$OUT/trace.txt"
    BASH_XTRACEFD=$trace_fd
    PS4='+${EPOCHREALTIME} ${FUNCNAME[0]:-main}: '
    set -x
  fi
  TMP=$(mktemp -d /tmp/vidrol-gui.XXXXXX)
  trap gui_cleanup EXIT
  mkfifo "$TMP/pause"
  exec {PAUSE_FD}<>"$TMP/pause"
  trap 'exit 130' INT
  trap 'FAILURES=$((FAILURES + 1)); log "FAIL: the scenario did not end within $LIMIT s"; exit 124' TERM
  # A safety net only: every wait has its own bound. Past it the script is
  # stopped and cleans up (the step under way is bounded, so the trap runs
  # soon).
  if [ -z "${VIDROL_GUI_HOLD:-}" ]; then
    ( sleep "$LIMIT" && kill -TERM $$ ) >/dev/null 2>&1 &
    WATCHDOG_PID=$!
  fi
  log "scenario $SCENARIO on $ENGINE; screenshots and program output: $OUT"
}

stop_pid() {  # pid [grace seconds]
  local pid=$1 grace=${2:-3} i
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < grace * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    pause 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

gui_cleanup() {
  local rc=$?
  set +e
  [ "$rc" -eq 0 ] && [ "$FAILURES" -gt 0 ] && rc=1
  [ -n "$WATCHDOG_PID" ] && kill "$WATCHDOG_PID" 2>/dev/null
  stop_pid "$PROG_PID"
  stop_pid "$WM_PID"
  stop_pid "$XVFB_PID"
  if [ -n "$PG_DB" ]; then
    pg_admin "drop database if exists \"$PG_DB\" with (force)" >/dev/null 2>&1
  fi
  [ -n "$TMP" ] && rm -rf "$TMP"
  if [ "$rc" -eq 0 ]; then
    log "PASS"
    # Passing runs keep the log only, unless asked to keep everything.
    [ -n "${VIDROL_GUI_KEEP:-}" ] || rm -f "$OUT"/*.png
  elif [ "$rc" -ne 77 ]; then
    log "FAILED ($FAILURES); screenshots, program output and log: $OUT"
  fi
  exit "$rc"
}

# --- the display, the window manager, the program ---------------------------

wait_until() {  # seconds description command...
  local limit=$1 what=$2
  shift 2
  now_ms
  local end=$(( NOW + limit * 1000 ))
  while ! "$@"; do
    now_ms
    [ "$NOW" -lt "$end" ] || return 1
    pause 0.1
  done
}

display_ready() { [ -s "$TMP/display" ]; }
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

gui_start() {
  mkdir -p "$TMP/home/.config" "$TMP/home/.local/share" "$TMP/home/.cache" "$TMP/run"
  chmod 700 "$TMP/run"
  export HOME=$TMP/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$TMP/run
  unset QT_QPA_PLATFORM XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
  export LANG=${LANG:-C.UTF-8}

  # A display that another X server on the machine took or lost at the
  # same moment is given up and a new one started, twice at most.
  local attempt
  for attempt in 1 2 3; do
    : >"$TMP/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$TMP/display" >>"$OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 10 "display" display_ready || die "Xvfb gave no display number (see xvfb.log)"
    export DISPLAY=:$(tr -d '[:space:]' <"$TMP/display")
    log "display $DISPLAY"

    openbox --config-file "$OPENBOX_RC" >>"$OUT/openbox.log" 2>&1 &
    WM_PID=$!
    if wait_until 10 "window manager" wm_ready; then break; fi
    [ "$attempt" -lt 3 ] || die "openbox did not take the display (see openbox.log)"
    log "openbox did not take $DISPLAY; a new display"
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"
    WM_PID="" XVFB_PID=""
  done
  setxkbmap hu || die "setxkbmap hu failed"

  "$PROGRAM" >"$OUT/program.out" 2>"$OUT/program.err" &
  PROG_PID=$!
  log "program started (pid $PROG_PID)"
}

program_running() { kill -0 "$PROG_PID" 2>/dev/null; }

# The program ends by itself within the bound; sets PROG_RC.
PROG_RC=""
program_ended() { ! program_running; }
wait_program_exit() {  # [seconds]
  local limit=${1:-10}
  wait_until "$limit" "program exit" program_ended || die "the program did not end within ${limit} s"
  PROG_RC=0
  wait "$PROG_PID" || PROG_RC=$?
  PROG_PID=""
}

gui_done() {
  # The trace is kept after a pass: it must not hold the cluster's password.
  if [ -n "${VIDROL_GUI_TRACE:-}" ]; then
    set +x
    if [ -n "${VIDROL_TEST_PG_PASSWORD:-}" ] && grep -qF -- "$VIDROL_TEST_PG_PASSWORD" "$OUT/trace.txt"; then
      miss "trace.txt holds the test cluster's password"
    fi
  fi
  [ "$FAILURES" -eq 0 ] || exit 1
  exit 0
}

# --- screenshots -------------------------------------------------------------

shot() {  # label
  [ -n "${DISPLAY:-}" ] || return 0
  SHOT_NO=$((SHOT_NO + 1))
  local f
  f=$(printf '%s/%02d-%s.png' "$OUT" "$SHOT_NO" "$1")
  "$PROBE" shot "$f" 2>/dev/null || true
}

# --- windows -----------------------------------------------------------------
# Every wait is one probe that looks every 50 ms inside itself, up to its
# own bound, and gives up as soon as the program has ended.

# Runs a wait of the probe; PROBE_OUT holds what it printed. Returns 0 when
# the condition held, 1 past the bound, 3 when the program ended.
PROBE_OUT=""
probe_wait() {  # seconds wait-command args...
  local limit=$1 rc=0
  shift
  local -a pid=()
  [ -z "$PROG_PID" ] || pid=(--pid "$PROG_PID")
  PROBE_OUT=$("$PROBE" --seconds "$limit" "${pid[@]}" "$@") || rc=$?
  return $rc
}

# A failed wait: why, in the scenario's words.
wait_failed() {  # rc what
  [ "$1" -eq 3 ] && die "the program ended while waiting: $2"
  [ "$1" -eq 1 ] || die "the probe failed ($1) while waiting: $2"
  die "$2"
}

# Visible windows of the program whose name is exactly the given text.
windows_named() { "$PROBE" windows "$1" 2>/dev/null || true; }

focused_window() { "$PROBE" focus 2>/dev/null || true; }
window_name() { "$PROBE" name "$1" 2>/dev/null || true; }

# Waits until the window holding the focus has exactly this name; prints
# its id.
wait_focused_window() {  # name [seconds]
  local name=$1 limit=${2:-$WAIT_WINDOW} rc=0
  probe_wait "$limit" wait-focused "$name" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "no focused window \"$name\" within ${limit} s (${PROBE_OUT})"
  echo "$PROBE_OUT"
}

# Waits until a window of the program holds the focus whose name is
# another than this one (or, with --prefix, does not begin so): a form or
# box opened over that window. Prints its id.
wait_focused_other() {  # [--prefix] name [seconds]
  local -a pre=()
  if [ "$1" = --prefix ]; then pre=(--prefix); shift; fi
  local name=$1 limit=${2:-$WAIT_WINDOW} rc=0
  probe_wait "$limit" "${pre[@]}" wait-focused-not "$name" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "no window other than \"$name\" took the focus within ${limit} s (${PROBE_OUT})"
  echo "$PROBE_OUT"
}

# Waits until a window of that name is shown (focused or not); prints its id.
wait_window() {  # name [seconds]
  local name=$1 limit=${2:-$WAIT_WINDOW} rc=0
  probe_wait "$limit" wait-window "$name" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "no window \"$name\" within ${limit} s"
  echo "$PROBE_OUT"
}

# Waits until this window holds the focus.
wait_focus() {  # window id description [seconds]
  local limit=${3:-$WAIT_FOCUS} rc=0
  probe_wait "$limit" wait-focus "$1" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$2 (${PROBE_OUT})"
}

# Waits until no menu, tip or completion list of the program is shown: the
# program sends every key to an open one, and a key it reads after the
# list has closed is lost.
wait_no_popup() {  # description [seconds]
  local limit=${2:-$WAIT_FOCUS} rc=0
  probe_wait "$limit" wait-no-popup || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$1: ${PROBE_OUT} after ${limit} s"
}

# Shown: a wait for its end that does not end at once.
window_viewable() { ! "$PROBE" --seconds 0 wait-gone "$1" >/dev/null 2>&1; }

# A window closing may take the program with it: only the window counts.
wait_window_gone() {  # window id [seconds]
  local w=$1 limit=${2:-$WAIT_WINDOW} rc=0
  PROBE_OUT=$("$PROBE" --seconds "$limit" wait-gone "$w") || rc=$?
  [ $rc -eq 0 ] || die "window $w ($(window_name "$w")) still shown after ${limit} s"
}

# Whole numbers, negative ones too: a place computed from the screen.
is_int() { [[ "${1:-}" =~ ^-?[0-9]+$ ]]; }

# Sets GX GY GW GH: the client area of the window on the screen.
geometry() {  # window id
  local g
  is_int "${1:-}" || die "no window to read the geometry of: [${1:-}]"
  g=$("$PROBE" geom "$1") || die "no geometry of window $1 (\"$(window_name "$1")\"): it is gone"
  read -r GX GY GW GH <<<"$g"
  is_int "$GX" && is_int "$GY" && is_int "$GW" && is_int "$GH" || die "no geometry of window $1: [$g]"
}

# Sets FL FR FT FB: the frame openbox draws around the window.
frame_extents() {  # window id
  local v
  v=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$v" ] || die "window $1 has no _NET_FRAME_EXTENTS"
  IFS=, read -r FL FR FT FB <<<"$v"
}

# One property as xprop prints it after "=" (or ":"), "" when not set.
prop() {  # window id property
  xprop -id "$1" "$2" 2>/dev/null | sed -n -e 's/^[^=]*= *//p' -e 's/^[^:]*: *window id # *//p' | head -1
}

has_state() {  # window id _NET_WM_STATE_...
  prop "$1" _NET_WM_STATE | tr ',' '\n' | tr -d ' ' | grep -qx "$2"
}

allows() {  # window id _NET_WM_ACTION_...
  prop "$1" _NET_WM_ALLOWED_ACTIONS | tr ',' '\n' | tr -d ' ' | grep -qx "$2"
}

transient_for() { prop "$1" WM_TRANSIENT_FOR; }

# The window a transient dialog belongs to, as Qt sets it: the group
# leader or the main window; a number in either case.
window_hex() { printf '0x%x' "$1"; }

# --- input -------------------------------------------------------------------

require_focus() {  # window id
  local f
  f=$(focused_window)
  [ "$f" == "$1" ] || die "expected the focus in \"$(window_name "$1")\", it is in \"$(window_name "$f")\""
}

# Keys and text go only to the window that holds the focus: the probe
# checks it and runs xdotool in its own place.
input_to() {  # window id xdotool arguments...
  local w=$1 rc=0
  shift
  "$PROBE" --focus-is "$w" exec xdotool "$@" || rc=$?
  [ $rc -ne 4 ] || die "expected the focus in \"$(window_name "$w")\", it is in \"$(window_name "$(focused_window)")\""
  [ $rc -eq 0 ] || return 1
}

keys() {  # window id key...
  local w=$1
  shift
  input_to "$w" key --delay 30 "$@" || die "xdotool key $* failed"
}

# A secret typed from the variable that holds it, the trace paused, so
# neither the call nor its steps show it in trace.txt.
typesecret() {  # window id variable name
  local traced=${-//[^x]/} rc=0
  set +x
  typetext "$1" "${!2}" || rc=$?
  [ -z "$traced" ] || set -x
  return $rc
}

# The text goes through a file of the private folder, so no password shows
# in a process list; it is emptied right after.
typetext() {  # window id text
  printf '%s' "$2" >"$TMP/typed"
  input_to "$1" type --delay 12 --file "$TMP/typed" || { : >"$TMP/typed"; die "xdotool type failed"; }
  : >"$TMP/typed"
}

# A place in a window: both coordinates whole numbers, else the step that
# computed it failed (a grid row that is not there, a window gone).
require_place() {  # window id x y what
  is_int "${2:-}" && is_int "${3:-}" || die "$4 in \"$(window_name "$1")\": no place to click [${2:-}, ${3:-}]"
}

# A click at a place given in pixels from the window's client origin.
click() {  # window id x y
  require_place "$1" "${2:-}" "${3:-}" "click"
  geometry "$1"
  move_pointer $((GX + $2)) $((GY + $3))
  xdotool click 1 || die "click failed"
}

# A click of another button (2 the middle, 3 the right) into a control's
# middle, given in pixels from the window's client origin.
click_button() {  # window id button x y
  require_place "$1" "${3:-}" "${4:-}" "click of button $2"
  geometry "$1"
  move_pointer $((GX + $3)) $((GY + $4))
  xdotool click "$2" || die "click of button $2 failed"
}

# The clipboard, or the X selection "primary" that the middle button
# pastes, holds this text as another program's copy leaves it: xclip owns
# it in the background until something else is copied or the display ends.
clip() {  # text [clipboard|primary]
  local sel=${2:-clipboard}
  printf '%s' "$1" >"$TMP/clip"
  xclip -selection "$sel" -i "$TMP/clip" </dev/null >/dev/null 2>&1 || die "xclip failed"
  wait_until 10 "the $sel" clip_holds "$sel" || die "the $sel does not hold the copied text"
}
clip_holds() { xclip -selection "$1" -o 2>/dev/null | cmp -s - "$TMP/clip"; }

# --sync waits for the pointer to move, so it is left out when the pointer
# is there already.
move_pointer() {  # x y (screen)
  local X Y SCREEN WINDOW
  is_int "${1:-}" && is_int "${2:-}" || die "no place on the screen to move the pointer to [${1:-}, ${2:-}]"
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ "${X:-}" == "$1" ] && [ "${Y:-}" == "$2" ] && return 0
  timeout 10 xdotool mousemove --sync "$1" "$2" || die "the pointer did not move to $1,$2"
}

# The middle of a rectangle given in twips from the client origin.
click_twips() {  # window id left top width height
  click "$1" $(( ($2 + $4 / 2) / TWIPS_PER_PIXEL )) $(( ($3 + $5 / 2) / TWIPS_PER_PIXEL ))
}

# The close button of the title bar: openbox's stock layout puts it at the
# right end of the title bar, a square about as high as the bar less its
# padding.
click_close_button() {  # window id
  geometry "$1"
  frame_extents "$1"
  local x=$((GX + GW + FR - 11)) y=$((GY - FT / 2 - 1))
  log "title-bar close at $x,$y (client ${GW}x${GH}+${GX}+${GY}, frame $FL,$FR,$FT,$FB)"
  move_pointer "$x" "$y"
  xdotool click 1 || die "click failed"
}

# --- focus inside a window -----------------------------------------------------
# The widget style draws the focused input field (and a focused or default
# push button) with an outline of this colour; nothing else in the program
# uses it.

RING_COLOR='#26709E'

# The box around the outline-coloured pixels of a window, as WxH+X+Y from
# its client origin ("1x1-1-1" when there are none).
outline_box() {  # window id
  geometry "$1"
  "$PROBE" box "$RING_COLOR" 5 "$GX" "$GY" "$GW" "$GH" 2>/dev/null || true
}

# Where the outlines are in the window, for the log.
where_is_focus() {
  local w
  w=$(focused_window)
  [ -n "$w" ] || return 0
  log "focused window: \"$(window_name "$w")\"; focus outline within it: $(outline_box "$w")"
}

# Waits until the window holds the focus and its focus outline lies
# inside a rectangle (pixels from the client origin): for a control with
# no place of its own, such as a grid's floating cell editor.
wait_outline_within() {  # window id x y w h description [seconds]
  local limit=${7:-$WAIT_FOCUS} rc=0
  probe_wait "$limit" wait-outline "$1" "$RING_COLOR" 5 "$2" "$3" "$4" "$5" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$6 does not hold the focus within ${limit} s (outline: ${PROBE_OUT:-none})"
}

# Waits until the program has taken the window's focus: the window holds
# it and its focused control is drawn with the outline (the program draws
# it only once it has activated the window, after what it does on its
# activation). For windows whose focused control draws one: input fields,
# buttons.
wait_ready() {  # window id description [seconds]
  local limit=${3:-$WAIT_FOCUS} rc=0
  geometry "$1"
  probe_wait "$limit" wait-outline "$1" "$RING_COLOR" 5 0 0 "$GW" "$GH" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$2: no control of \"$(window_name "$1")\" is drawn focused within ${limit} s (${PROBE_OUT:-none})"
}

# wait_focused_window, then wait_ready; prints the window's id.
wait_focused_ready() {  # name [seconds]
  local w
  w=$(wait_focused_window "$1" "${2:-$WAIT_WINDOW}") || exit 1
  wait_ready "$w" "\"$1\"" >&2 || exit 1
  echo "$w"
}

# The widget's rectangle (pixels from the client origin) and 2 pixels
# around it hold an outline along most of its edges: the probe's arguments.
ring_args() {  # x y w h
  RING_ARGS=("$RING_COLOR" 5 $(($1 - 2)) $(($2 - 2)) $(($3 + 4)) $(($4 + 4)) $(( ($3 + $4) * 2 * 6 / 10 )))
}

# Whether the window holds the focus and the widget there is drawn focused,
# looked at once.
has_ring() {  # window id x y w h
  ring_args "$2" "$3" "$4" "$5"
  "$PROBE" --seconds 0 wait-ring "$1" "${RING_ARGS[@]}" >/dev/null 2>&1
}

# Waits until the widget at this place of the window (pixels from the
# client origin) is drawn focused.
wait_widget_focus() {  # window id x y w h description [seconds]
  local limit=${7:-$WAIT_FOCUS} rc=0
  ring_args "$2" "$3" "$4" "$5"
  probe_wait "$limit" wait-ring "$1" "${RING_ARGS[@]}" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$6 does not hold the focus within ${limit} s (${PROBE_OUT})"
}

# A rectangle of the window (pixels from the client origin) as a checksum.
region_sum() {  # window id x y w h
  "$PROBE" --window "$1" sum "$2" "$3" "$4" "$5" 2>/dev/null || true
}

# Waits until that rectangle differs from a checksum taken before.
wait_region_change() {  # window id x y w h checksum description [seconds]
  local limit=${8:-$WAIT_FOCUS} rc=0
  local -a pid=()
  [ -z "$PROG_PID" ] || pid=(--pid "$PROG_PID")
  PROBE_OUT=$("$PROBE" --window "$1" --seconds "$limit" "${pid[@]}" wait-change "$2" "$3" "$4" "$5" "$6") || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$7: the window did not change"
}

# Waits until text is drawn in that rectangle of the window (pixels from
# its client origin): at least that many of its pixels are dark. For what a
# window shows once it has read its data.
wait_text_shown() {  # window id x y w h min description [seconds]
  local limit=${8:-$WAIT_WINDOW} rc=0
  local -a pid=()
  [ -z "$PROG_PID" ] || pid=(--pid "$PROG_PID")
  PROBE_OUT=$("$PROBE" --window "$1" --seconds "$limit" "${pid[@]}" wait-dark 35 "$6" "$2" "$3" "$4" "$5") || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$7: nothing shown within ${limit} s (${PROBE_OUT})"
}

# Waits until that rectangle of the window is mostly white: an input
# field or list drawn there.
wait_white_shown() {  # window id x y w h description [seconds]
  local limit=${7:-$WAIT_WINDOW} rc=0
  local -a pid=()
  [ -z "$PROG_PID" ] || pid=(--pid "$PROG_PID")
  PROBE_OUT=$("$PROBE" --window "$1" --seconds "$limit" "${pid[@]}" wait-light 95 $(($4 * $5 * 3 / 4)) "$2" "$3" "$4" "$5") \
    || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$6: not shown within ${limit} s (${PROBE_OUT})"
}

# Dark pixels in a rectangle: the caption of an enabled button is black, a
# disabled one grey.
dark_pixels() {  # x y w h (screen pixels)
  "$PROBE" dark 35 "$@" 2>/dev/null || echo 0
}

# --- the company database ------------------------------------------------------

# The test cluster's password reaches psql through its environment; the
# trace (VIDROL_GUI_TRACE) is paused meanwhile, so it never holds it.
pg_env() {
  local traced=${-//[^x]/} rc=0
  set +x
  PGPASSWORD=$VIDROL_TEST_PG_PASSWORD PGCONNECT_TIMEOUT=10 "$@" || rc=$?
  [ -z "$traced" ] || set -x
  return $rc
}

pg_admin() {  # sql
  pg_env psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$VIDROL_TEST_PG_HOST" -p "$VIDROL_TEST_PG_PORT" \
    -U "$VIDROL_TEST_PG_USER" -d postgres -c "$1"
}

# The company database: DB_NAME (and for SQLite its file) set by the step
# that made it.
DB_NAME=""
DB_FILE=""

# The SQLite shell with the program's functions, waiting up to WAIT_DB
# seconds for the program's transaction: arguments as sqlite3's.
sqlite_shell() {
  timeout $((WAIT_DB + 10)) sqlite3 -batch -cmd ".load \"$SQLITE_FOLDING\"" -cmd ".timeout $((WAIT_DB * 1000))" "$@"
}

# Rows of a query, columns joined by "|". A read (or write) that meets the
# program's transaction waits for its end up to WAIT_DB seconds instead of
# failing at once: SQLite through its busy time-out, PostgreSQL through
# the lock time-out (its reads wait for nothing else).
db() {  # sql
  case "$ENGINE" in
    sqlite)
      [ -f "$DB_FILE" ] || die "no company database file: $DB_FILE"
      sqlite_shell -noheader -separator '|' "$DB_FILE" "$1" || die "sqlite3 failed: $1"
      ;;
    postgresql)
      PGOPTIONS="-c lock_timeout=$((WAIT_DB * 1000))" pg_env timeout $((WAIT_DB + 10)) psql -X -q -A -t -F '|' \
        -v ON_ERROR_STOP=1 -h "$VIDROL_TEST_PG_HOST" -p "$VIDROL_TEST_PG_PORT" -U "$VIDROL_TEST_PG_USER" \
        -d "$DB_NAME" -c "$1" || die "psql failed: $1"
      ;;
  esac
}

# The same read; the name of an earlier harness, kept for the scenarios
# that use it.
db_busy() { db "$@"; }

# Waits until a query of the company database gives the expected rows:
# for what the program writes after a click with no box after its commit
# (a reversal confirmed, rows stored by a button). A miss when they do not
# come within the bound (WAIT_FOCUS by default); the rows seen last are
# told.
wait_db() {  # description sql expected [seconds]
  now_ms
  local end=$(( NOW + ${4:-$WAIT_FOCUS} * 1000 )) got
  while :; do
    got=$(db "$2")
    [ "$got" == "$3" ] && { log "ok: $1 = $3"; return 0; }
    now_ms
    [ "$NOW" -lt "$end" ] || break
    pause 0.2
  done
  miss "$1: expected [$3], got [$got]"
}

# What the engine's client says to a statement, its errors too, without
# failing the step: for a statement the company database must refuse.
db_attempt() {  # sql
  case "$ENGINE" in
    sqlite)
      sqlite_shell -noheader -separator '|' "$DB_FILE" "$1" 2>&1 || true
      ;;
    postgresql)
      PGOPTIONS="-c lock_timeout=$((WAIT_DB * 1000))" pg_env timeout $((WAIT_DB + 10)) psql -X -q -A -t -F '|' \
        -h "$VIDROL_TEST_PG_HOST" -p "$VIDROL_TEST_PG_PORT" -U "$VIDROL_TEST_PG_USER" -d "$DB_NAME" -c "$1" 2>&1 || true
      ;;
  esac
}

db_exists() {
  case "$ENGINE" in
    sqlite) [ -f "$DB_FILE" ] ;;
    postgresql) [ "$(pg_admin "select count(*) from pg_database where datname='$DB_NAME'")" = 1 ] ;;
  esac
}
