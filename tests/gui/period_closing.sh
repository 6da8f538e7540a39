#!/usr/bin/env bash
# A year's depreciation and its closing on a new company, with one asset
# activated on 2 March of the open year: a run to a date typed after a
# click on the year of the proposed one, a run to a date typed right after
# that run's box, the same date again refused, the last run reversed, a
# run to 31 December, the year closed, and the reversal of that run
# refused by the server with its reason under "Hiba!"; then two runs of
# the new year, each to a date typed right after the form opened or the
# run before it ended. Enter in the run's date moves to the start button,
# Enter on a button clicks it; the run's date is typed as the field shows
# it, and each run stores the date typed.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

open_year
GROSS=365000
activate GEP "Kávéfőző gép" $GROSS 10 20 5 "$Y.03.02"

# A track's depreciation from one day to another of the open year (both
# counted), in whole forints, as fillér: gross × rate × days / days of the
# year.
amount() {  # rate, first day (mm-dd), last day (mm-dd)
  local days ylen
  days=$(( ( $(date -ud "$Y-$3" +%s) - $(date -ud "$Y-$2" +%s) ) / 86400 + 1 ))
  ylen=$(( ( $(date -ud "$((Y + 1))-01-01" +%s) - $(date -ud "$Y-01-01" +%s) ) / 86400 ))
  echo $(( (2 * GROSS * $1 * days + 100 * ylen) / (2 * 100 * ylen) * 100 ))
}
# A run's item: its date, counted flag and run number, its three amounts.
item() {  # first day, last day (mm-dd), counted, run
  echo "$Y-$2|$3|$4|$(amount 10 "$1" "$2")|$(amount 20 "$1" "$2")|$(amount 5 "$1" "$2")"
}
run_items="select datum, stno, coalesce(bbizsz, ''), $(m ecs), $(m ecsado), $(m ecsegyeb) from t_forgalom
           where mn='99' order by id"
runs="select bizsz, datum, coalesce(elozo_ecsdat, ''), tetelszam, storno from t_ecsadmin order by bizsz"
param="select akt_ev, coalesce(ecsdat, '') from t_param"
april=$(item 03-02 04-30 1 1)

# --- a run to a date typed after a click on the proposed date's year ------------------
# The form opens with the focus in the date, the end of the month of the
# last movement proposed; a click on its year, then the date typed.
open_item t 3 "$ECS"
E=$FORM
wait_period_form "$E" "the run form"
shot run-form
bottom_button_enabled "$E" || miss "\"Elszámolás indítása\" is disabled with a counted movement"
click_run_date "$E" 20
run_date_focus "$E"
shot run-date-year-clicked
typetext "$E" "$Y.04.30"
shot run-date-typed
keys "$E" Return Return
answer "Üzenet" Return "$E" run-done
expect_eq "parameters after the run" "$(db "$param")" "$Y|$Y-04-30"
expect_eq "runs after the run" "$(db "$runs")" "1|$Y-04-30||1|0"
expect_eq "depreciation items after the run" "$(db "$run_items")" "$april"

# --- a date typed right after the run's box ------------------------------------------
# The box gives the focus back to the date, the next month proposed and
# selected: the date typed replaces it.
run_date_focus "$E"
shot run-form-again
typetext "$E" "$Y.06.30"
shot run-date-typed-after-run
keys "$E" Return Return
answer "Üzenet" Return "$E" second-run-done
june=$(item 05-01 06-30 1 2)
expect_eq "parameters after the second run" "$(db "$param")" "$Y|$Y-06-30"
expect_eq "runs after the second run" "$(db "$runs")" "1|$Y-04-30||1|0
2|$Y-06-30|$Y-04-30|1|0"
expect_eq "items after the second run" "$(db "$run_items")" "$april
$june"

# --- the same date again: nothing left to run ---------------------------------------
run_date_focus "$E"
typetext "$E" "$Y.06.30"
keys "$E" Return Return
answer "Hiba!" Return "$E" run-refused
expect_eq "parameters after the refused run" "$(db "$param")" "$Y|$Y-06-30"
expect_eq "runs after the refused run" "$(db "$runs" | tail -1)" "2|$Y-06-30|$Y-04-30|1|0"
expect_eq "items after the refused run" "$(db "$run_items")" "$april
$june"
close_form "$E" Escape

# --- the run reversed -------------------------------------------------------------
open_item t 4 "$ECS_STORNO"
R=$FORM
wait_period_form "$R" "the reversal form"
shot reversal-form
bottom_button_enabled "$R" || miss "\"Utolsó Écs Storno\" is disabled right after a run"
keys "$R" Return
answer "Kérdés" Return "" reversal-question
answer "Üzenet" Return "$R" reversal-done
expect_eq "parameters after the reversal" "$(db "$param")" "$Y|$Y-04-30"
expect_eq "runs after the reversal" "$(db "$runs" | tail -1)" "2|$Y-06-30|$Y-04-30|1|1"
expect_eq "items after the reversal" "$(db "$run_items")" "$april
$(item 05-01 06-30 0 2)"
close_form "$R" Escape

# --- a run to 31 December ---------------------------------------------------------
open_item t 3 "$ECS"
E=$FORM
wait_period_form "$E" "the run form"
# From the start button a click into the date, then the date typed as the
# field shows it.
keys "$E" Tab
click_run_date "$E"
run_date_focus "$E"
shot run-date-clicked
typetext "$E" "$Y.12.31"
shot run-to-year-end
keys "$E" Return Return
answer "Üzenet" Return "$E" year-run-done
december=$(item 05-01 12-31 1 3)
expect_eq "parameters after the year's run" "$(db "$param")" "$Y|$Y-12-31"
expect_eq "runs after the year's run" "$(db "$runs" | tail -1)" "3|$Y-12-31|$Y-04-30|1|0"
expect_eq "items after the year's run" "$(db "$run_items" | tail -1)" "$december"
close_form "$E" Escape

# --- the year closed ----------------------------------------------------------------
open_item t 5 "$EVZARAS"
Z=$FORM
wait_period_form "$Z" "the closing form"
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
wait_period_form "$R" "the reversal form"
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
expect_eq "runs after the refused reversal" "$(db "$runs" | tail -1)" "3|$Y-12-31|$Y-04-30|1|0"
expect_eq "items after the refused reversal" "$(db "$run_items" | tail -1)" "$december"
close_form "$R" Escape

# --- the new year: dates typed as the form opens and right after a run ----------------
N=$((Y + 1))
open_item t 3 "$ECS"
E=$FORM
wait_period_form "$E" "the run form of the new year"
run_date_focus "$E"
typetext "$E" "$N.02.28"
keys "$E" Return Return
answer "Üzenet" Return "$E" new-year-run-done
expect_eq "parameters after the new year's first run" "$(db "$param")" "$N|$N-02-28"
run_date_focus "$E"
typetext "$E" "$N.04.30"
shot new-year-date-typed-after-run
keys "$E" Return Return
answer "Üzenet" Return "$E" new-year-second-run-done
expect_eq "parameters after the new year's second run" "$(db "$param")" "$N|$N-04-30"
expect_eq "the new year's runs" "$(db "$runs" | tail -2 | cut -d'|' -f2,3,5)" "$N-02-28|$Y-12-31|0
$N-04-30|$N-02-28|0"
close_form "$E" Escape
gui_done
