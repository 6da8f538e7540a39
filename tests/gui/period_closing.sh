#!/usr/bin/env bash
# A year's depreciation and its closing on a new company, with one asset
# activated on 2 March of the open year: a run to the proposed date (the
# end of March), a second run to that date refused, the run reversed, a
# run to 31 December, the year closed, and the reversal of that run
# refused by the server with its reason under "Hiba!". Enter in the run's
# date moves to the start button, Enter on a button clicks it; the run's
# date is typed as the field shows it, after Tab and after a click.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

Y=$(db "select akt_ev from t_param")
[[ "$Y" =~ ^[0-9]{4}$ ]] || die "no open year in t_param: [$Y]"
GROSS=365000
activate GEP "Kávéfőző gép" $GROSS 10 20 5 "$Y.03.02"

# A track's depreciation from 2 March to a day of the open year, in whole
# forints, as fillér: gross × rate × days / days of the year.
amount() {  # rate, last day (mm-dd)
  local days ylen
  days=$(( ( $(date -ud "$Y-$2" +%s) - $(date -ud "$Y-03-02" +%s) ) / 86400 + 1 ))
  ylen=$(( ( $(date -ud "$((Y + 1))-01-01" +%s) - $(date -ud "$Y-01-01" +%s) ) / 86400 ))
  echo $(( (2 * GROSS * $1 * days + 100 * ylen) / (2 * 100 * ylen) * 100 ))
}
run_items="select datum, stno, coalesce(bbizsz, ''), $(m ecs), $(m ecsado), $(m ecsegyeb) from t_forgalom
           where mn='99' order by id"
runs="select bizsz, datum, coalesce(elozo_ecsdat, ''), tetelszam, storno from t_ecsadmin order by bizsz"
param="select akt_ev, coalesce(ecsdat, '') from t_param"
march="$Y-03-31|1|1|$(amount 10 03-31)|$(amount 20 03-31)|$(amount 5 03-31)"

# --- a run to the proposed date ---------------------------------------------------
open_item t 3 "$ECS"
E=$FORM
shot run-form
bottom_button_enabled "$E" || miss "\"Elszámolás indítása\" is disabled with a counted movement"
# The date is proposed: the end of the month of the last movement.
keys "$E" Return Return
answer "Üzenet" Return "$E" run-done
expect_eq "parameters after the run" "$(db "$param")" "$Y|$Y-03-31"
expect_eq "runs after the run" "$(db "$runs")" "1|$Y-03-31||1|0"
expect_eq "depreciation items after the run" "$(db "$run_items")" "$march"

# --- the same date again: nothing left to run ---------------------------------------
# The form proposes the next month; the date is typed over it as the field
# shows it, after Tab from the button back into the field.
shot run-form-again
keys "$E" Tab Tab
typetext "$E" "$Y.03.31"
shot run-date-typed
keys "$E" Return Return
answer "Hiba!" Return "$E" run-refused
expect_eq "parameters after the refused run" "$(db "$param")" "$Y|$Y-03-31"
expect_eq "runs after the refused run" "$(db "$runs")" "1|$Y-03-31||1|0"
expect_eq "items after the refused run" "$(db "$run_items")" "$march"
close_form "$E" Escape

# --- the run reversed -------------------------------------------------------------
open_item t 4 "$ECS_STORNO"
R=$FORM
shot reversal-form
bottom_button_enabled "$R" || miss "\"Utolsó Écs Storno\" is disabled right after a run"
keys "$R" Return
answer "Kérdés" Return "" reversal-question
answer "Üzenet" Return "$R" reversal-done
expect_eq "parameters after the reversal" "$(db "$param")" "$Y|"
expect_eq "runs after the reversal" "$(db "$runs")" "1|$Y-03-31||1|1"
expect_eq "items after the reversal" "$(db "$run_items")" "$Y-03-31|0|1|$(amount 10 03-31)|$(amount 20 03-31)|$(amount 5 03-31)"
close_form "$R" Escape

# --- a run to 31 December ---------------------------------------------------------
open_item t 3 "$ECS"
E=$FORM
# From the start button a click into the date, then the date typed as the
# field shows it.
keys "$E" Tab
click_run_date "$E"
shot run-date-clicked
typetext "$E" "$Y.12.31"
shot run-to-year-end
keys "$E" Return Return
answer "Üzenet" Return "$E" year-run-done
december="$Y-12-31|1|2|$(amount 10 12-31)|$(amount 20 12-31)|$(amount 5 12-31)"
expect_eq "parameters after the year's run" "$(db "$param")" "$Y|$Y-12-31"
expect_eq "runs after the year's run" "$(db "$runs")" "1|$Y-03-31||1|1
2|$Y-12-31||1|0"
expect_eq "items after the year's run" "$(db "$run_items" | tail -1)" "$december"
close_form "$E" Escape

# --- the year closed ----------------------------------------------------------------
open_item t 5 "$EVZARAS"
Z=$FORM
shot closing-form
bottom_button_enabled "$Z" || miss "\"Mehet az év zárása\" is disabled after the run to 31 December"
keys "$Z" Return
answer "Kérdés" Return "" closing-question
answer "Üzenet" Return "$Z" closing-done
expect_eq "parameters after the closing" "$(db "$param")" "$((Y + 1))|$Y-12-31"
close_form "$Z" Escape

# --- the closed year's run cannot be reversed: the server says why --------------------
open_item t 4 "$ECS_STORNO"
R=$FORM
shot closed-reversal-form
if bottom_button_enabled "$R"; then
  keys "$R" Return
  answer "Kérdés" Return "" closed-reversal-question
  answer "Hiba!" Return "$R" closed-reversal-refused
  no_box "Üzenet" || miss "a success message after the refused reversal"
else
  miss "\"Utolsó Écs Storno\" is disabled after the closing: no reason is shown"
fi
expect_eq "parameters after the refused reversal" "$(db "$param")" "$((Y + 1))|$Y-12-31"
expect_eq "runs after the refused reversal" "$(db "$runs" | tail -1)" "2|$Y-12-31||1|0"
expect_eq "items after the refused reversal" "$(db "$run_items" | tail -1)" "$december"
close_form "$R" Escape
gui_done
