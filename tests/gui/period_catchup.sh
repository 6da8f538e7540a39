#!/usr/bin/env bash
# The year-end closing waits for the year's catch-up, on a new company with
# one asset of 365 000 at 20 % from 1 January of the open year (200 a
# day): the year run to 31 December at the run form, then the asset's
# rates raised from 31 December, written after the run. The closing is
# offered and refused by the server, its reason under "Hiba!", the year
# open; the run form runs 31 December again and books the day's 200 more;
# then the year closes.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

open_year
activate GEP "Kávéfőző gép" 365000 20 20 0 "$Y.01.01"
param="select akt_ev, coalesce(ecsdat, '') from t_param"
items="select datum, $(m ecs), $(m ecsado), $(m ecsegyeb) from t_forgalom where mn='99' and stno=1 order by id"

# A run to 31 December, the date typed as the form opens.
run_year_end() {  # label
  open_item t 3 "$ECS"
  local e=$FORM
  typetext "$e" "$Y.12.31"
  keys "$e" Return Return
  answer "Üzenet" Return "$e" "$1"
  close_form "$e" Escape
}

run_year_end year-run-done
expect_eq "the year's run" "$(db "$items")" "$Y-12-31|7300000|7300000|0"

# --- the rates raised from 31 December, after the run --------------------------------
db "insert into t_forgalom (torzs_id, mn, datum, stno, bizsz, leltsz, nev, kezelo_id, fsz, ecsfsz, ktgfsz, leirmod,
      ecskulcs, adokulcs, egyebkulcs)
    select torzs_id, '70', '$Y-12-31', 1, 'M-1', leltsz, nev, kezelo_id, fsz, ecsfsz, ktgfsz, leirmod, 40, 40, 0
    from t_forgalom where mn='00'"

# --- the closing refused, with what to do --------------------------------------------
open_item t 5 "$EVZARAS"
Z=$FORM
shot closing-form
bottom_button_enabled "$Z" || miss "\"Mehet az év zárása\" is disabled after the run to 31 December"
keys "$Z" Return
answer "Kérdés" Return "" closing-question
answer "Hiba!" Return "$Z" closing-refused
no_box "Üzenet" || miss "a success message after the refused closing"
expect_eq "parameters after the refused closing" "$(db "$param")" "$Y|$Y-12-31"
close_form "$Z" Escape

# --- the year run again, then closed --------------------------------------------------
run_year_end year-run-again
expect_eq "the catch-up of 31 December" "$(db "$items")" "$Y-12-31|7300000|7300000|0
$Y-12-31|20000|20000|0"
open_item t 5 "$EVZARAS"
Z=$FORM
keys "$Z" Return
answer "Kérdés" Return "" closing-question-again
answer "Üzenet" Return "$Z" closing-done
expect_eq "parameters after the closing" "$(db "$param")" "$((Y + 1))|$Y-12-31"
close_form "$Z" Escape
gui_done
