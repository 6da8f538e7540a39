#!/usr/bin/env bash
# The cost allocation of a new company's one asset: a new line of 100 % in
# the spare row, which copies the asset's name, rate and cost account, is
# stored; then its percentage is retyped to 60 (the cell editor opens over
# the filled cell with its text selected), a second line of 40 % with a
# name of its own is added, and both are stored in place of the first.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

activate GEP "Kávéfőző gép" 100000 14,5 14,5 14,5
lines="select arany, megnevezes, ecskulcs, coalesce(ktg_fsz, ''), coalesce(ktg_nem, ''), coalesce(szervezet, ''),
       coalesce(munkaszam, '') from t_feloszt where torzs_id=(select id from t_vidrol where leltsz='GEP-0001')
       order by id"

open_item t 7 "$KTGOSZT"
K=$FORM
wait_allocation_ready "$K"
shot allocation
# The form's layout, in twips from its height: the button along the
# bottom, the master grid in two thirds of the rest, the lines below it.
geometry "$K"
H_TW=$((GH * TWIPS_PER_PIXEL))
BUTTON_TOP=$(( (H_TW - 495 - 15) / TWIPS_PER_PIXEL ))
LINES_TOP=$(( ((H_TW - 495 - 15) * 2 / 3 + 15) / TWIPS_PER_PIXEL ))
BUTTON_X=$((GW / 2))
BUTTON_Y=$((BUTTON_TOP + 16))
# "Arány" is the first column; "Megnevezés" the second, read for the rows.
ARANY_X=25
COL=120

# The spare row alone, once the form has read the asset's lines.
wait_rows "$K" $COL $LINES_TOP $BUTTON_TOP 1 "lines shown"

# The cell editor: an input field with the focus outline, over the
# percentage ("Arány") or the name of a row.
percentage_editor() {  # row
  row_y "$K" $COL $LINES_TOP $BUTTON_TOP "$1"
  wait_widget_focus "$K" 2 $((ROW_Y - 8)) 52 16 "the percentage's cell editor in row $1"
}
name_editor() {  # row description
  row_y "$K" $COL $LINES_TOP $BUTTON_TOP "$1"
  wait_widget_focus "$K" 58 $((ROW_Y - 8)) 280 16 "$2"
}

# A percentage typed into a row's cell editor; Enter takes it, and the
# editor goes on to the row's name (the grid reads the form's events
# meanwhile: the next click waits for that).
edit_percentage() {  # row text
  row_y "$K" $COL $LINES_TOP $BUTTON_TOP "$1"
  click "$K" $ARANY_X "$ROW_Y"
  percentage_editor "$1"
  typetext "$K" "$2"
  keys "$K" Return
  name_editor "$1" "the name of row $1 after its percentage"
}

# "Rendben, adatok tárolása": storing shows nothing on success, a refusal
# shows its box.
store() {  # description expected lines
  click "$K" $BUTTON_X $BUTTON_Y
  wait_db "$1" "$lines" "$2"
  no_box "Hiba!" && no_box "Üzenet" || miss "storing the lines showed a message"
}

# --- a new line ----------------------------------------------------------------
edit_percentage 1 100
shot new-line
store "lines after the new one" "100|Kávéfőző gép|14.5|571|||"
shot stored-one

# --- the percentage retyped, a second line ------------------------------------------
# The lines read again after storing: the line and the spare row.
wait_rows "$K" $COL $LINES_TOP $BUTTON_TOP 2 "lines shown after storing"
edit_percentage 1 60
# Storing left an empty spare row below the line.
edit_percentage 2 40
# The line's empty cells were copied from the asset; the editor went on to
# its name, selected.
typetext "$K" "Raktári rész"
keys "$K" Return
# Taken: the editor goes on to the rate ("Écs").
row_y "$K" $COL $LINES_TOP $BUTTON_TOP 2
wait_outline_within "$K" 340 $((ROW_Y - 10)) 60 20 "the rate of row 2 after its name"
shot two-lines
store "lines after the retyped percentage" "60|Kávéfőző gép|14.5|571|||
40|Raktári rész|14.5|571|||"
shot stored-two
close_form "$K" alt+F4
gui_done
