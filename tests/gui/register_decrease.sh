#!/usr/bin/env bash
# A partial scrapping "50" of one unit of an asset of quantity 3: the asset
# is taken over by an opening "01" and an accessory typed into its grid;
# then, in the same form, a click into the movement code starts the
# decrease, keyed with the quantity alone; the form prorates the gross
# values and the accumulated depreciation of all three tracks (as it stands
# after the depreciation of the decrease's day, which the posting books
# first), and the journal item holds them to the fillér.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
gui_init "$@"
gui_start
first_start

today=$(date +%F)
m() { echo "cast(round($1 * 100) as bigint)"; }
AMOUNTS="$(m menny), $(m brutto), $(m brutto_egyeb), $(m ecs), $(m ecsado), $(m ecsegyeb)"

# --- the asset: three chairs with their accumulated depreciation ----------------
open_register
movement_header 01 "N-1" "Nyitó állomány"
new_asset "SZK-" "Irodai szék"
tab0_fields Uc_Meret Uc_Jegyzszam Uc_Fsz=142 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb \
  Uc_Menny=3 Uc_Brutto=100000 Uc_Fsz_Esz=454 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=14,5 Uc_Egyebkulcs=14,5 \
  Uc_Ecs=40000 Uc_Ecsado=50000 Uc_Ecsegyeb=10000 Uc_Ecs_esz=571
keys "$REG" alt+r
posted
require_eq "the opening's amounts" "$(db "select $AMOUNTS from t_forgalom order by id")" \
  "300|10000000|10000000|4000000|5000000|1000000"

# --- an accessory typed into the grid after the posting -------------------------
# The posting showed the descriptive tab; the accessories are one key away.
alt_tab 3
bottom=$(accessory_grid_bottom)
shot accessories
accessory_cell_click 257 505
accessory_editor_in 257 505 "Megnevezés"
typetext "$REG" "Párna"
keys "$REG" Return
# Accepted: the editor moves on to the next column.
accessory_editor_in 505 713 "Gyárt_szám"
shot accessory-typed
# The cell editor cut the grid to whole rows: its bottom strip changed.
[ "$(accessory_grid_bottom)" != "$bottom" ] || miss "the accessories grid was not cut to whole rows at a cell edit"
keys "$REG" alt+r
# Stored with nothing shown after it.
wait_db "the accessory stored" "select count(*), max(megnevezes) from t_vidrol_tartozek" "1|Párna"
# The other tabs keep the asset and the voucher of the posting.
alt_tab 1
field_has_focus Uc_Mn && miss "Alt+1 after the posting started a new movement (the focus is in Uc_Mn)"
control_enabled Command2 || miss "\"Bizonylat\" is disabled after Alt+1 following the posting"
alt_tab 2
click_control Ucc_mx_1
field_focus Ucc_mx_1

# --- one of the three scrapped, keyed in the same form --------------------------
# A click from the descriptive field into the movement code starts it.
click_movement_code
movement_header 50 "S-1" "Egy szék selejtezése"
load_asset "SZK-0001"
# Kind 5 opens the quantity, the gross values, the accumulated
# depreciations and their contra accounts.
tab0_fields Uc_Menny=1 Uc_Brutto Uc_Fsz_Esz=8693 Uc_Brutto_egyeb Uc_Fck_Tamogatas Uc_Ecs Uc_Ecsado Uc_Ecsegyeb \
  Uc_Ecs_esz=8693
shot decrease-keyed
keys "$REG" alt+r
posted
shot decrease-posted

# The decrease first booked the depreciation of its day: the opening counts
# from its own day, 100 000 at 14,5 % for one day is 40 on every track.
expect_eq "the depreciation booked before the decrease" \
  "$(db "select datum, $(m ecs), $(m ecsado), $(m ecsegyeb), case when bbizsz is null then 1 else 0 end from t_forgalom where mn='99'")" \
  "$today|4000|4000|4000|1"
# The item of the decrease, in fillér: one unit and a third of every amount
# as the form showed it, the accumulated depreciation with that day's
# included, which the posting rounds to whole forints (16 666,67 to 16 667).
expect_eq "the decrease's item" \
  "$(db "select mn, datum, leltsz, fsz_esz, ecs_esz, $AMOUNTS from t_forgalom where mn='50'")" \
  "50|$today|SZK-0001|8693|8693|-100|-3333300|-3333300|-1334700|-1668000|-334700"
# What stays of the asset: two units and the rest of every amount.
expect_eq "the asset's balance" \
  "$(db "select $(m 'sum(menny)'), $(m 'sum(brutto)'), $(m 'sum(brutto_egyeb)'), $(m 'sum(ecs)'), $(m 'sum(ecsado)'),
               $(m 'sum(ecsegyeb)') from t_forgalom where stno=1")" \
  "200|6666700|6666700|2669300|3336000|669300"

keys "$REG" alt+F4
wait_window_gone "$REG"
gui_done
