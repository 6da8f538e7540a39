#!/usr/bin/env bash
# The asset list on a new company with two activated assets: the search
# form (F3) finds the second one by its inventory number, the card of that
# asset opens and prints to the preview, and its last item is reversed
# (Ctrl+Del); closing the card takes the asset off the list.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

activate GEP "Kávéfőző gép" 150000 14,5 14,5 14,5
activate IRO "Íróasztal" 80000 14,5 14,5 14,5
items="select leltsz, mn, stno from t_forgalom order by id"
require_eq "items keyed" "$(db "$items")" "GEP-0001|00|1
IRO-0001|00|1"

# --- the list ------------------------------------------------------------------
open_item t 2 "$LIST"
L=$FORM
shot list
# The grid's rows, read in the "Megnevezés" column (the current cell, in
# the first column, is painted a stronger blue): the header row starts
# below the toolbar.
COL=200
geometry "$L"
TOP=26
BOTTOM=$((GH - 20))
wait_rows "$L" $COL $TOP $BOTTOM 2 "rows of the list"
wait_row_text "$L" 130 $TOP 2 150 "the list's second name"
# The first key on a freshly filled grid goes to the grid controller's
# gate: the operator clicks the grid first.
click_row "$L" $COL $TOP $BOTTOM 1 60 "the list after the click"

# --- F3: the search form beside the modal list ---------------------------------------
open_search "$L"
shot search-form
expect_eq "the search form belongs to" "$(transient_for "$S")" "$(window_hex "$L")"
has_state "$S" _NET_WM_STATE_MODAL && miss "the search form is modal"
# The focus starts in the column list ("Lelt.szám"); one Tab reaches the
# text searched for.
search_text "iro"
keys "$S" alt+k
wait_current_row "$L" $COL $TOP $BOTTOM 2 "the list after \"Következö keresése\""
shot search-found
require_focus "$S"
keys "$S" Escape
wait_window_gone "$S"
wait_focused_window "$LIST" >/dev/null
wait_current_row "$L" $COL $TOP $BOTTOM 2 "the list's current row after the search form"

# --- the card of the asset found ------------------------------------------------------
keys "$L" alt+k
C=$(wait_focused_window "$CARD")
# The card's items: below the labels and options; the card is filled
# once it is shown.
CTOP=114
geometry "$C"
CBOTTOM=$((GH - 20))
wait_rows "$C" 150 $CTOP $CBOTTOM 1 "items on the card"
wait_row_text "$C" 112 $CTOP 1 70 "the card's item's date"
shot card
has_state "$C" _NET_WM_STATE_MODAL || miss "the card is not modal"
# "Nyomtat", right of the check boxes: its report in the print preview.
click "$C" $((GW - 84 + 40)) 95
P=$(wait_focused_window "Tárgyi eszköz karton")
shot card-preview
expect_eq "the card's preview belongs to" "$(transient_for "$P")" "$(window_hex "$C")"
keys "$P" Escape
wait_window_gone "$P"
wait_focused_window "$CARD" >/dev/null
# The preview covered the card: its rows are read once it is drawn again.
wait_rows "$C" 150 $CTOP $CBOTTOM 1 "items on the card after the preview"
click_row "$C" 150 $CTOP $CBOTTOM 1 50 "the card's item after the click"
keys "$C" ctrl+Delete
answer "Megerősítés" Return "$C" reversal-question
shot card-reversed
# The reversal is written once the question is answered; nothing follows.
operator=$(db "select id from x_kezelok where nev='$OPERATOR'")
wait_db "items after the reversal" \
  "select leltsz, mn, stno, coalesce(storno_kezelo_id, '') from t_forgalom order by id" \
  "GEP-0001|00|1|
IRO-0001|00|0|$operator"

# Closing the card: the list drops the asset that has no counted item left.
keys "$C" Escape
wait_window_gone "$C"
wait_focused_window "$LIST" >/dev/null
wait_rows "$L" $COL $TOP $BOTTOM 1 "rows of the list after the reversal"
shot list-after-card
close_form "$L" Escape
gui_done
