#!/usr/bin/env bash
# A drill back to stock and a scrapping keyed twice, on a new company:
# - a drill of one unit, depreciated from 1 January, goes back into the
#   warehouse's stock of drills ("80") on 30 June: the posting books the
#   drill's depreciation up to that day first; the card of the stock asset
#   then reverses the return from the stock side (Ctrl+Del), and all three
#   items go back, the depreciation booked first with them;
# - a scrapping of half the value of a desk (no unit goes: a whole unit would
#   take every balance) loaded for 31 March, its date then changed to
#   30 September and posted without a new load, is refused as stale; loaded
#   again it books the depreciation up to 30 September and takes out half of
#   what stands then.
# Every date is one of the company's open year, whichever year it is.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

open_year
# A gross value of 1 000 forints a day of the year at 10 %: 100 a day on
# the accounting track, 200 at 20 % on the tax one.
DAYS=$((10#$(date -d "$Y-12-31" +%j)))
GROSS=$((DAYS * 1000))
# The return's day, and how many days of the year it closes.
RETURNED=$Y-06-30
DOY=$((10#$(date -d "$RETURNED" +%j)))

activate FUR "Fúrógép" $GROSS 10 20 0 "$Y.01.01"
activate KESZ "Fúrógépek raktári készlete" 100000 0 0 0 "$Y.01.01"
activate ASZ "Íróasztal" $GROSS 10 20 0 "$Y.01.01"
# The warehouse and the stock's product number, from the master data.
db "insert into a_raktar (raktar, nev) values ('R1', 'Központi raktár')"
db "update t_vidrol set termek='FG-1' where leltsz='KESZ-0001'"
db "update t_forgalom set raktar='R1' where leltsz='KESZ-0001'"

# --- the drill back to stock -----------------------------------------------------
open_register
fill Uc_Mn 80
tab_to Uc_Bizsz
typetext "$REG" "V-1"
tab_to Uc_Megj
typetext "$REG" "Visszavétel raktárba"
tab_to Uc_Datum
typetext "$REG" "${RETURNED//-/.}"
tab_to Uc_Raktar0
typetext "$REG" "R1"
tab_to Uc_Termek
typetext "$REG" "FG-1"
tab_to Uc_Leltsz
load_asset "FUR-0001"
# Kind 8 opens the quantity, the gross values and the accumulated
# depreciations; the whole unit takes every amount.
tab0_fields Uc_Menny=1 Uc_Brutto Uc_Fsz_Esz=8693 Uc_Brutto_egyeb Uc_Fck_Tamogatas Uc_Ecs Uc_Ecsado Uc_Ecsegyeb \
  Uc_Ecs_esz=8693
shot return-keyed
keys "$REG" alt+r
posted
shot return-posted
keys "$REG" alt+F4
wait_window_gone "$REG"
back_to_main

fur=$(db "select id from t_vidrol where leltsz='FUR-0001'")
kesz=$(db "select id from t_vidrol where leltsz='KESZ-0001'")
moved=$(db "select id from t_forgalom where mn='80' and torzs_id=$fur")
stock=$(db "select id from t_forgalom where mn='80' and torzs_id=$kesz")
[ -n "$moved" ] && [ -n "$stock" ] || die "the return to stock did not post its two items"
expect_eq "the depreciation booked first, paired to the drill's item" \
  "$(db "select datum, $(m ecs), $(m ecsado), par_id from t_forgalom where mn='99' and torzs_id=$fur")" \
  "$RETURNED|$((DOY * 100 * 100))|$((DOY * 200 * 100))|$moved"
expect_eq "the drill after the return" \
  "$(db "select $(m 'sum(menny)'), $(m 'sum(brutto)'), $(m 'sum(ecs)') from t_forgalom where stno=1 and torzs_id=$fur")" \
  "0|0|0"

# --- the return reversed from the stock asset's card -------------------------------
# The list in the order of the inventory numbers: the desk, the drill, the
# stock.
open_item t 2 "$LIST"
L=$FORM
COL=200
geometry "$L"
TOP=26
BOTTOM=$((GH - 20))
wait_rows "$L" $COL $TOP $BOTTOM 3 "rows of the list"
click_row "$L" $COL $TOP $BOTTOM 1 60 "the list after the click"
open_search "$L"
search_text "kesz"
keys "$S" alt+k
wait_current_row "$L" $COL $TOP $BOTTOM 3 "the list on the stock asset"
shot stock-found
keys "$S" Escape
wait_window_gone "$S"
wait_focused_window "$LIST" >/dev/null
keys "$L" alt+k
C=$(wait_focused_window "$CARD")
CTOP=114
geometry "$C"
CBOTTOM=$((GH - 20))
# The stock's activation and its side of the return.
wait_rows "$C" 150 $CTOP $CBOTTOM 2 "items on the stock asset's card"
shot stock-card
click_row "$C" 150 $CTOP $CBOTTOM 2 50 "the stock's side of the return after the click"
keys "$C" ctrl+Delete
answer "Megerősítés" Return "$C" reversal-question
shot stock-card-reversed
# The reversal is written once the question is answered; nothing follows.
wait_db "the return's items after the reversal from the stock side" \
  "select mn, stno from t_forgalom where id in ($moved, $stock) or par_id=$moved order by id" \
  "99|0
80|0
80|0"
expect_eq "the drill back as it was" \
  "$(db "select $(m 'sum(menny)'), $(m 'sum(brutto)'), $(m 'sum(ecs)') from t_forgalom where stno=1 and torzs_id=$fur")" \
  "100|$((GROSS * 100))|0"
keys "$C" Escape
wait_window_gone "$C"
wait_focused_window "$LIST" >/dev/null
close_form "$L" Escape

# --- a scrapping loaded for one day, posted for another -------------------------------
open_register
movement_header_on "$Y.03.31" 50 "S-1" "Fél asztal selejtezése"
load_asset "ASZ-0001"
HALF=$((GROSS / 2))
tab0_fields Uc_Menny=0 "Uc_Brutto=$HALF" Uc_Fsz_Esz=8693 Uc_Brutto_egyeb Uc_Fck_Tamogatas Uc_Ecs Uc_Ecsado Uc_Ecsegyeb \
  Uc_Ecs_esz=8693
shot scrap-keyed-march
# The date changed, the amounts left as loaded for 31 March.
click_control Uc_Datum
field_focus Uc_Datum
keys "$REG" Home shift+End
typetext "$REG" "$Y.09.30"
shot scrap-date-changed
keys "$REG" alt+r
answer "Hiba!" Return "$REG" stale-refused
expect_eq "nothing posted for the desk" "$(db "select count(*) from t_forgalom where leltsz='ASZ-0001'")" 1

# Loaded again, for its day.
click_control Uc_Leltsz
field_focus Uc_Leltsz
load_asset
tab0_fields Uc_Menny=0 "Uc_Brutto=$HALF" Uc_Fsz_Esz=8693 Uc_Brutto_egyeb Uc_Fck_Tamogatas Uc_Ecs Uc_Ecsado Uc_Ecsegyeb \
  Uc_Ecs_esz=8693
shot scrap-keyed-september
keys "$REG" alt+r
posted
SEP=$((10#$(date -d "$Y-09-30" +%j)))
expect_eq "the depreciation booked up to 30 September" \
  "$(db "select datum, $(m ecs), $(m ecsado) from t_forgalom where mn='99' and leltsz='ASZ-0001'")" \
  "$Y-09-30|$((SEP * 100 * 100))|$((SEP * 200 * 100))"
expect_eq "half of it taken out with the half desk" \
  "$(db "select $(m brutto), $(m ecs), $(m ecsado) from t_forgalom where mn='50' and leltsz='ASZ-0001'")" \
  "$((-HALF * 100))|$((-SEP * 50 * 100))|$((-SEP * 100 * 100))"
keys "$REG" alt+F4
wait_window_gone "$REG"
gui_done
