#!/usr/bin/env bash
# The asset list of a company of 100 000 activated assets: F3 finds the
# asset 99 990 rows down and its card opens on it; a click on the
# "Megnevezés" header sorts the list by name under the busy pointer, and
# the first row is then the asset whose name comes first. The times of
# the fill, the search and the sort are logged (the benchmarks measure
# them; nothing here asserts a time).
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

activate GEP "Kávéfőző gép" 150000 14,5 14,5 14,5

# --- 99 999 copies of the asset and of its activation --------------------------
N=100000
log "copying the asset to $N assets"
cols() {  # table, columns left out
  db "select group_concat(name, ', ') from pragma_table_info('$1') where name not in ($2)"
}
V_COLS=$(cols t_vidrol "'id', 'leltsz', 'nev'")
F_COLS=$(cols t_forgalom "'id', 'torzs_id', 'leltsz', 'nev'")
# Names in a shuffled order, each its own: i * 7919 modulo a prime above N.
NAME="'Eszköz ' || printf('%06d', (n.i * 7919) % 100003)"
db "begin;
create temp table n (i integer primary key);
with recursive c(i) as (select 1 union all select i + 1 from c where i < $N) insert into n select i from c;
create temp table v0 as select * from t_vidrol where leltsz = 'GEP-0001';
create temp table f0 as select * from t_forgalom where leltsz = 'GEP-0001';
delete from t_forgalom where leltsz = 'GEP-0001';
delete from t_vidrol where leltsz = 'GEP-0001';
insert into t_vidrol (id, leltsz, nev, $V_COLS)
  select v0.id + n.i - 1, printf('GEP-%06d', n.i), $NAME, $V_COLS from v0, n;
insert into t_forgalom (id, torzs_id, leltsz, nev, $F_COLS)
  select f0.id + n.i - 1, f0.torzs_id + n.i - 1, printf('GEP-%06d', n.i), $NAME, $F_COLS from f0, n;
commit;"
require_eq "assets" "$(db "select count(*) from t_vidrol")" $N
require_eq "activations" "$(db "select count(*) from t_forgalom where mn = '00' and stno = 1")" $N

# --- the list ---------------------------------------------------------------------
# A pointer of its own while a long wait lasts: watched from before the
# step; the first image other than the arrow tells.
watch_pointer() {
  arrow=$("$PROBE" cursor) || die "the pointer's image cannot be read"
  "$PROBE" --seconds 60 --pid "$PROG_PID" wait-cursor-not "$arrow" >"$TMP/cursor" 2>&1 &
  watcher=$!
}
# The watcher tells what it saw as it ends. A step of more than a second
# shows a pointer of its own: the watcher, woken by the change (late on a
# busy machine), is waited for within a wait's bound. A shorter one may
# show none: the watcher is asked as it stands.
watcher_told() { [ -s "$TMP/cursor" ]; }
pointer_shown() {  # description, milliseconds the step took
  if [ "$2" -gt 1000 ]; then wait_until "$WAIT_FOCUS" "the pointer's watcher" watcher_told || true; fi
  kill "$watcher" 2>/dev/null || true
  if wait "$watcher"; then
    log "ok: the busy pointer while $1 ($(cat "$TMP/cursor"))"
  elif [ "$2" -gt 1000 ]; then
    miss "no busy pointer while $1 ($2 ms)"
  else
    log "no pointer of its own while $1 ($2 ms)"
  fi
}

COL=200
TOP=26
geometry "$MAIN"
move_pointer $((GX + GW / 2)) $((GY + GH / 2))
watch_pointer
now_ms
t=$NOW
open_item t 2 "$LIST"
L=$FORM
geometry "$L"
LX=$GX LY=$GY LW=$GW
BOTTOM=$((GH - 20))
# Filled when its rows are painted: more lines than the window holds.
rows_shown() { [ "$(grid_row_count "$L" $COL $TOP $BOTTOM)" -gt 5 ]; }
wait_until 60 "the list's rows" rows_shown || die "the list shows no rows"
now_ms
filled=$((NOW - t))
log "the list of $N assets shown in $filled ms"
pointer_shown "filling the list" "$filled"
shot list
click_row "$L" $COL $TOP $BOTTOM 1 60 "the list after the click"

# The grid's rows below its header, for telling when they are painted
# anew (the header shows the sort as soon as it is clicked).
ROWS_TOP=$((TOP + 20))
grid_sum() { "$PROBE" --window "$L" sum 0 $ROWS_TOP "$LW" $((BOTTOM - ROWS_TOP)) 2>/dev/null; }
rows_changed() {  # checksum before, what
  "$PROBE" --seconds 30 --pid "$PROG_PID" --window "$L" wait-change 0 $ROWS_TOP "$LW" $((BOTTOM - ROWS_TOP)) "$1" \
    >/dev/null || die "$2"
}

# --- F3 to the asset 99 990 rows down ----------------------------------------------------
open_search "$L"
search_text "GEP-099990"
before=$(grid_sum)
now_ms
t=$NOW
keys "$S" alt+k
rows_changed "$before" "the list did not move to the asset found"
now_ms
log "the search to row 99 990 answered in $((NOW - t)) ms"
shot search-found
require_focus "$S"
keys "$S" Escape
wait_window_gone "$S"
wait_focused_window "$LIST" >/dev/null

# The card of the current row: its item reversed tells which asset it is.
reverse_on_card() {  # description
  keys "$L" alt+k
  C=$(wait_focused_window "$CARD")
  shot "card-$1"
  geometry "$C"
  CTOP=114
  CBOTTOM=$((GH - 20))
  wait_rows "$C" 150 $CTOP $CBOTTOM 1 "items on the card ($1)"
  wait_row_text "$C" 112 $CTOP 1 70 "the card's item's date ($1)"
  click_row "$C" 150 $CTOP $CBOTTOM 1 50 "the card's item after the click ($1)"
  keys "$C" ctrl+Delete
  answer "Megerősítés" Return "$C" "reversal-$1"
  keys "$C" Escape
  wait_window_gone "$C"
  wait_focused_window "$LIST" >/dev/null
}
reverse_on_card search
expect_eq "the asset the search found" "$(db "select leltsz from t_forgalom where stno = 0")" "GEP-099990"

# --- the sort by name, under the busy pointer -----------------------------------------------
# Closing the card filled the list again, the reversed asset left out.
wait_until 60 "the list's rows" rows_shown || die "the list shows no rows after the card"
move_pointer $((LX + COL)) $((LY + TOP + 8))
watch_pointer
before=$(grid_sum)
now_ms
t=$NOW
xdotool click 1 || die "click failed"
# Sorted when the rows are painted anew and then the arrow is back (the
# rows may be painted while the busy pointer still shows).
arrow_back() { [ "$("$PROBE" cursor)" = "$arrow" ]; }
rows_changed "$before" "the list was not sorted"
wait_until 60 "the arrow after the sort" arrow_back || miss "the pointer stays busy"
now_ms
sorted=$((NOW - t))
log "the sort by name shown in $sorted ms"
shot sorted
pointer_shown "sorting" "$sorted"
# The sort may show the busy pointer more than once: the arrow after the
# last time.
if wait_until "$WAIT_WINDOW" "the arrow after the sort" arrow_back; then
  log "ok: the pointer after the sort = $arrow"
else
  miss "the pointer after the sort: expected [$arrow], got [$("$PROBE" cursor)]"
fi

click_row "$L" $COL $TOP $BOTTOM 1 60 "the sorted list after the click"
first=$(db "select leltsz from t_vidrol where leltsz <> 'GEP-099990' order by nev limit 1")
reverse_on_card sorted
expect_eq "the first asset by name" \
  "$(db "select leltsz from t_forgalom where stno = 0 and leltsz <> 'GEP-099990'")" "$first"
close_form "$L" Escape
gui_done
