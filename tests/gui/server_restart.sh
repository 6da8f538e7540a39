#!/usr/bin/env bash
# The database server stopped and started under an open register form: the
# posting keyed before is told lost in one Hungarian box (the server's own
# words only in its details part) and writes nothing; the next posting, with
# the server back, connects again by itself and goes through. Then under an
# open asset list: the read that follows is told lost with the plain text
# (nothing was being recorded), the server's code once in the details. The
# server is a cluster of the scenario's own: the shared one never stops.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"

CLUSTER_SCRIPT=$GUI_DIR/../../scripts/pg-cluster.sh
OWN_PG=""
for a in "$@"; do
  if [ "$a" = postgresql ]; then
    cluster=$("$CLUSTER_SCRIPT" start) || { echo "the scenario's own PostgreSQL cluster did not start" >&2; exit 1; }
    eval "$cluster"
    OWN_PG=$VIDROL_TEST_PG_DIR
  fi
done
gui_init "$@"
[ "$ENGINE" = postgresql ] || { echo "a server restart is PostgreSQL's: skipped"; exit 77; }
own_cluster_cleanup() {
  local rc=$?
  [ -n "$OWN_PG" ] && "$CLUSTER_SCRIPT" stop "$OWN_PG" >/dev/null 2>&1
  (exit "$rc")
  gui_cleanup
}
trap own_cluster_cleanup EXIT
gui_start
first_start

items() { db "select count(*) from t_forgalom where mn='00'"; }

open_register
movement_header 00 "A-1" "Újraindulás előtt"
new_asset "GEP-" "Kávéfőző gép"
tab0_fields Uc_Meret Uc_Jegyzszam Uc_Fsz=141 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb \
  Uc_Menny=1 Uc_Brutto=150000 Uc_Fsz_Esz=161 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=14,5 Uc_Egyebkulcs=14,5
shot keyed

# --- the server restarts under the open form -----------------------------------
"$CLUSTER_SCRIPT" down "$OWN_PG" || die "the cluster did not stop"
"$CLUSTER_SCRIPT" up "$OWN_PG" || die "the cluster did not start again"
log "the server was stopped and started"

keys "$REG" alt+r
box=$(wait_focused_window "Hiba!")
shot lost-connection-box
expect_eq "the lost box belongs to" "$(transient_for "$box")" "$(window_hex "$REG")"
keys "$box" Return
wait_window_gone "$box"
wait_focus "$REG" "the register form did not get the focus back after the lost connection"
# A second box, or the posting repeated by itself with its box, would also
# take the focus from the next posting and show in its count.
no_box "Hiba!" || miss "a second error box followed the lost connection"
no_box "Üzenet" || miss "the lost posting was repeated by itself"
expect_eq "items after the lost posting" "$(items)" 0
# The server's own words went to the program's log, the user's alone.
LOG_FILE=$XDG_DATA_HOME/Dorn-Vek/Naplo/hibanaplo.log
if [ -f "$LOG_FILE" ]; then
  expect_eq "the log's rights" "$(stat -c %a "$LOG_FILE") $(stat -c %a "$(dirname "$LOG_FILE")")" "600 700"
  grep -q "Megszakadt a kapcsolat" "$LOG_FILE" || miss "the lost connection is not in the log"
  grep -qi "terminating connection\|server closed\|database not open" "$LOG_FILE" \
    || miss "the server's words are not in the log: $(cat "$LOG_FILE")"
  # The password is looked for with the trace paused, so the trace never holds it.
  if pg_env sh -c 'grep -qF -e "$PGPASSWORD" "$1"' _ "$LOG_FILE"; then miss "the password is in the log"; fi
else
  miss "no log of the lost connection: $LOG_FILE"
fi

# --- the next posting goes through ------------------------------------------------
keys "$REG" alt+r
posted
expect_eq "items after the next posting" "$(items)" 1
expect_eq "the posting's operator" "$(db "select k.nev from t_forgalom f join x_kezelok k on k.id = f.kezelo_id where f.mn='00'")" \
  "$OPERATOR"
shot posted-after-restart
keys "$REG" alt+F4
wait_window_gone "$REG"
back_to_main

# --- the server restarts under the open asset list ----------------------------------
open_item t 2 "$LIST"
L=$FORM
COL=200
geometry "$L"
TOP=26
BOTTOM=$((GH - 20))
wait_rows "$L" $COL $TOP $BOTTOM 1 "rows of the list"
wait_row_text "$L" 130 $TOP 1 150 "the list's name"
click_row "$L" $COL $TOP $BOTTOM 1 60 "the list after the click"
"$CLUSTER_SCRIPT" down "$OWN_PG" || die "the cluster did not stop"
"$CLUSTER_SCRIPT" up "$OWN_PG" || die "the cluster did not start again"
log "the server was stopped and started under the list"
lines_before=$(wc -l <"$LOG_FILE")
# The card of the current asset: its reads are the first to find the
# session gone.
keys "$L" alt+k
box=$(wait_focused_window "Hiba!")
shot list-lost-connection-box
expect_eq "the list's lost box belongs to" "$(transient_for "$box")" "$(window_hex "$(windows_named "$CARD" | head -n1)")"
# The details part, opened (the focus starts on "OK", one Tab reaches the
# details button): the server's words with its code once. The box grows.
geometry "$box"
closed_height=$GH
box_taller() { geometry "$box"; [ "$GH" -gt "$closed_height" ]; }
keys "$box" Tab space
wait_until "$WAIT_WINDOW" "the details part" box_taller || miss "the details part of the lost box did not open"
shot list-lost-connection-details
keys "$box" Escape
wait_window_gone "$box"
# A second box would also take the focus from the card, which keeps what it
# could not read.
no_box "Hiba!" || miss "a second error box followed the lost connection under the list"
card=$(windows_named "$CARD" | head -n1)
if [ -n "$card" ]; then
  wait_focus "$card" "the card did not get the focus back after the lost connection"
  keys "$card" Escape
  wait_window_gone "$card"
fi
wait_focused_window "$LIST" >/dev/null
# The log's lines of this loss alone.
lost=$(tail -n +$((lines_before + 1)) "$LOG_FILE")
log "log lines of the list's loss: $lost"
[ -n "$lost" ] || miss "the list's lost connection is not in the log"
grep -q "lezárása közben" <<<"$lost" && miss "a read was told as lost at a commit: $lost"
grep -q "A folyamatban lévő művelet elveszett" <<<"$lost" || miss "the plain lost-connection text is not in the log: $lost"
while IFS= read -r line; do
  for c in $(grep -o '([0-9A-Z]\{5\})' <<<"$line" | sort | uniq -d); do
    miss "the code $c is told twice: $line"
  done
done <<<"$lost"
# With the server back the card opens.
keys "$L" alt+k
C=$(wait_focused_window "$CARD")
shot card-after-restart
keys "$C" Escape
wait_window_gone "$C"
wait_focused_window "$LIST" >/dev/null
close_form "$L" Escape
gui_done
