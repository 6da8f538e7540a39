#!/usr/bin/env bash
# A decrease and a change of rates on one day, keyed in that order, on a
# new company: a machine of 730 000 Ft at 10 % (accounting) and 20 % (tax)
# from 1 January of the open year; on 1 July a partial scrapping "50" of
# half its gross value, then a "70" raising the rates to 20 % and 40 %,
# each keyed at the register form; the run to 31 December. The "70" is in
# force on 1 July itself, the lower gross value from 2 July: the decrease's
# own copy of the old rates changes nothing, so the run books what the
# year earns at the new rates from 1 July, less what the decrease booked
# first up to that day.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

open_year
GROSS=730000
HALF=365000
activate GEP "Nyomdagép" $GROSS 10 20 0 "$Y.01.01"

# Whole forints of an exact amount given as forint × percent × days over
# 100 × days of the year, rounded half up once.
doy() { echo $((10#$(date -ud "$Y-$1" +%j))); }
YLEN=$(doy 12-31)
rounded() { echo $(( (2 * $1 + 100 * YLEN) / (200 * YLEN) )); }
# What a track earns in the year at rate r to 30 June and R from 1 July,
# the gross value halved from 2 July; and what the decrease books first,
# up to 1 July at the rate then in force.
year_total() {  # r R
  rounded $(( GROSS * $1 * $(doy 06-30) + GROSS * $2 + HALF * $2 * (YLEN - $(doy 07-01)) ))
}
first_item() {  # r
  rounded $(( GROSS * $1 * $(doy 07-01) ))
}
FIRST_ECS=$(first_item 10)
FIRST_ADO=$(first_item 20)
RUN_ECS=$(( $(year_total 10 20) - FIRST_ECS ))
RUN_ADO=$(( $(year_total 20 40) - FIRST_ADO ))
log "by hand: first item $FIRST_ECS / $FIRST_ADO, the run $RUN_ECS / $RUN_ADO"

# --- the "50": half of the gross value scrapped on 1 July ----------------------------
open_register
movement_header_on "$Y.07.01" 50 "S-1" "Fél gép selejtezése"
load_asset "GEP-0001"
# Kind 5 opens the quantity, the gross values, the accumulated
# depreciations and their contra accounts; the machine stays one unit
# (quantity moved 0), half its gross value typed, the form prorates the
# rest.
tab0_fields Uc_Menny=0 Uc_Brutto=$HALF Uc_Fsz_Esz=8693 Uc_Brutto_egyeb Uc_Fck_Tamogatas Uc_Ecs Uc_Ecsado Uc_Ecsegyeb \
  Uc_Ecs_esz=8693
shot decrease-keyed
keys "$REG" alt+r
posted
shot decrease-posted
keys "$REG" alt+F4
wait_window_gone "$REG"
back_to_main
require_eq "the depreciation the decrease booked first" \
  "$(db "select $(m f.ecs), $(m f.ecsado) from t_forgalom f join t_forgalom d on d.id=f.par_id and d.mn='50'
         where f.mn='99' and f.stno=1")" \
  "$((FIRST_ECS * 100))|$((FIRST_ADO * 100))"
# Half of the gross value and of the depreciation as it stood after that.
require_eq "the decrease's item" \
  "$(db "select $(m menny), $(m brutto), $(m ecs), $(m ecsado) from t_forgalom where mn='50' and stno=1")" \
  "0|$((-HALF * 100))|$((-FIRST_ECS * 50))|$((-FIRST_ADO * 50))"

# --- the "70": the rates raised on the same day, keyed after the decrease -------------
open_register
movement_header_on "$Y.07.01" 70 "M-1" "Kulcsok emelése"
load_asset "GEP-0001"
# Kind 7 leaves the amounts closed; the descriptive fields are passed as
# loaded, the two rates typed over.
tab0_fields Uc_Meret Uc_Jegyzszam Uc_Fsz Uc_EcsFsz Uc_KtgFsz Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar \
  Uc_Dzm Uc_Egyeb Uc_Maradvany Uc_Leirmod Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=20 Uc_Adokulcs=40
shot rates-keyed
keys "$REG" alt+r
posted
shot rates-posted
keys "$REG" alt+F4
wait_window_gone "$REG"
back_to_main
require_eq "the rates after the change" \
  "$(db "select cast(ecskulcs as integer), cast(adokulcs as integer) from t_forgalom where mn='70' and stno=1")" "20|40"

# --- the run to 31 December --------------------------------------------------------------
open_item t 3 "$ECS"
E=$FORM
click_run_date "$E" 20
typetext "$E" "$Y.12.31"
shot run-date-typed
keys "$E" Return Return
answer "Üzenet" Return "$E" run-done
close_form "$E" Escape
expect_eq "the run's item" \
  "$(db "select datum, $(m ecs), $(m ecsado) from t_forgalom where mn='99' and bbizsz is not null and stno=1")" \
  "$Y-12-31|$((RUN_ECS * 100))|$((RUN_ADO * 100))"
gui_done
