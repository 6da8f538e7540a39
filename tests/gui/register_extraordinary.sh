#!/usr/bin/env bash
# An extraordinary depreciation "90" keyed on one track, on a new company:
# a machine of 365 000 Ft at 10 % on every track from 1 January of the open
# year, a run to 31 May, then a "90" dated 15 June loaded at the register
# form, 5 000 typed into the accounting track ("Számvitelhez") alone and
# posted. The form shows 0 in every amount field of the "90"; the posting
# books the depreciation up to 14 June first, on every track, and then the
# 5 000 on the accounting track alone: the tax and other tracks hold what
# the run and the item booked first gave them, nothing more.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

open_year
GROSS=365000
activate GEP "Csomagológép" $GROSS 10 10 10 "$Y.01.01"

# A track's depreciation from 1 January up to a day of the open year (both
# counted), rounded once to whole forints, as fillér: gross × 10 % × days /
# days of the year.
upto() {  # mm-dd
  local days ylen
  days=$((10#$(date -ud "$Y-$1" +%j)))
  ylen=$((10#$(date -ud "$Y-12-31" +%j)))
  echo $(( (2 * GROSS * 10 * days + 100 * ylen) / (2 * 100 * ylen) * 100 ))
}
RUN=$(upto 05-31)
FIRST=$(( $(upto 06-14) - RUN ))

# --- the run to 31 May ------------------------------------------------------------
open_item t 3 "$ECS"
E=$FORM
click_run_date "$E" 20
typetext "$E" "$Y.05.31"
shot run-date-typed
keys "$E" Return Return
answer "Üzenet" Return "$E" run-done
close_form "$E" Escape
require_eq "the run's item" \
  "$(db_busy "select datum, $(m ecs), $(m ecsado), $(m ecsegyeb) from t_forgalom where mn='99'")" \
  "$Y-05-31|$RUN|$RUN|$RUN"

# --- the "90" with the accounting track typed ---------------------------------------
open_register
movement_header_on "$Y.06.15" 90 "T-1" "Terven felüli értékcsökkenés"
load_asset "GEP-0001"
# Kind 9 opens the three accumulated depreciations and their contra
# account; the first of them takes the focus. Only the accounting track is
# typed, the other two are passed.
field_focus Uc_Ecs
shot extraordinary-loaded
tab0_fields Uc_Ecs=5000 Uc_Ecsado Uc_Ecsegyeb Uc_Ecs_esz=8693
shot extraordinary-keyed
keys "$REG" alt+r
posted
shot extraordinary-posted

# The depreciation up to the day before, booked first and paired to the "90".
expect_eq "the depreciation booked before the extraordinary one" \
  "$(db_busy "select f.datum, $(m f.ecs), $(m f.ecsado), $(m f.ecsegyeb), case when f.bbizsz is null then 1 else 0 end
              from t_forgalom f join t_forgalom e on e.id=f.par_id and e.mn='90' where f.mn='99'")" \
  "$Y-06-15|$FIRST|$FIRST|$FIRST|1"
# The "90" itself: the 5 000 typed on the accounting track, nothing on the others.
expect_eq "the extraordinary depreciation's item" \
  "$(db_busy "select datum, leltsz, ecs_esz, $(m ecs), $(m ecsado), $(m ecsegyeb) from t_forgalom where mn='90'")" \
  "$Y-06-15|GEP-0001|8693|500000|0|0"
# The accounting track moved by the 5 000; the tax and other tracks hold
# the run and the item booked first.
expect_eq "the asset's accumulated depreciation" \
  "$(db_busy "select $(m 'sum(ecs)'), $(m 'sum(ecsado)'), $(m 'sum(ecsegyeb)') from t_forgalom where stno=1")" \
  "$((RUN + FIRST + 500000))|$((RUN + FIRST))|$((RUN + FIRST))"

keys "$REG" alt+F4
wait_window_gone "$REG"
gui_done
