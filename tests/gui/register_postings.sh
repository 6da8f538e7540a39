#!/usr/bin/env bash
# The register form on a new company: an activation "00" keyed through the
# form's fields and posted, its voucher previewed straight after the
# posting, the form closed by the title bar's close button; then an
# opening "01" with accumulated depreciation, posted, the form closed by
# Alt+F4; then an opening whose texts are pasted from another program.
# The company database is read after each posting.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
gui_init "$@"
gui_start
first_start

today=$(date +%F)
m() { echo "cast(round($1 * 100) as bigint)"; }
ITEM_COLS="mn, datum, stno, bizsz, leltsz, nev, megjegyzes, meret, jegyzszam, fsz, ecsfsz, ktgfsz, fsz_esz, leirmod,
  $(m menny), $(m brutto), $(m brutto_egyeb), $(m ecskulcs), $(m adokulcs), $(m egyebkulcs),
  $(m ecs), $(m ecsado), $(m ecsegyeb), coalesce(ecs_esz, '')"

# --- activation ---------------------------------------------------------------
open_register
# The header's captions read whole in their design widths.
caption_whole "Mozgásnem:" 45 45
caption_whole "Megjegyzés:" 45 405
caption_whole "Leltári szám:" 135 1350
movement_header 00 "A-1" "Első aktiválás"
new_asset "GEP-" "Kávéfőző gép"
tab0_fields Uc_Meret=Automata Uc_Jegyzszam=J-1 Uc_Fsz=141 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb \
  Uc_Menny=1 Uc_Brutto=150000 Uc_Fsz_Esz=161 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=14,5 Uc_Egyebkulcs=14,5
shot activation-keyed
keys "$REG" alt+r
posted
expect_eq "assets after the activation" \
  "$(db "select leltsz, nev, meret, tipus, aktdat from t_vidrol order by id")" \
  "GEP-0001|Kávéfőző gép|Automata|Egyeb|$today"
expect_eq "items after the activation" "$(db "select $ITEM_COLS from t_forgalom order by id")" \
  "00|$today|1|A-1|GEP-0001|Kávéfőző gép|Első aktiválás|Automata|J-1|141|149|571|161|1|100|15000000|15000000|1450|1450|1450|0|0|0|"
shot activation-posted

# The voucher straight after the posting: the posting showed the
# descriptive tab, the voucher button is on tab 0.
click_tab 0
shot tab-0-after-posting
field_has_focus Uc_Mn && miss "choosing tab 0 after the posting started a new movement (the focus is in Uc_Mn)"
if control_enabled Command2; then
  click_control Command2
  preview=$(wait_focused_window "Aktiválási jegyzőkönyv")
  shot voucher-preview
  expect_eq "voucher preview belongs to" "$(transient_for "$preview")" "$(window_hex "$REG")"
  keys "$preview" alt+F4
  wait_window_gone "$preview"
  wait_focused_window "$REGISTER" >/dev/null
else
  miss "\"Bizonylat\" is disabled after choosing tab 0 following the posting"
fi

# A click into the movement code from the document number, with the
# descriptive tab shown as the posting left it, starts a new movement
# there: the code typed is looked up and Tab goes on.
alt_tab 2
click_control Uc_Bizsz
field_focus Uc_Bizsz
click_movement_code
typetext "$REG" "01"
tab_to Uc_Bizsz
shot next-movement-started

# Closed by the title bar's close button.
click_close_button "$REG"
wait_window_gone "$REG"
wait_focused_window "$(window_name "$MAIN")" >/dev/null
shot register-closed
expect_eq "items after closing" "$(db "select count(*) from t_forgalom")" 1

# --- opening -----------------------------------------------------------------
open_register
movement_header 01 "N-1" "Nyitó állomány"
new_asset "IRO-" "Íróasztal"
tab0_fields Uc_Meret=160x80 Uc_Jegyzszam Uc_Fsz=142 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb \
  Uc_Menny=2 Uc_Brutto=80000 Uc_Fsz_Esz=454 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=20 Uc_Egyebkulcs=10 \
  Uc_Ecs=20000 Uc_Ecsado=15000 Uc_Ecsegyeb=10000 Uc_Ecs_esz=571
shot opening-keyed
keys "$REG" alt+r
posted
expect_eq "assets after the opening" \
  "$(db "select leltsz, nev, meret, tipus, aktdat from t_vidrol order by id")" \
  "GEP-0001|Kávéfőző gép|Automata|Egyeb|$today
IRO-0001|Íróasztal|160x80|Egyeb|$today"
expect_eq "items after the opening" "$(db "select $ITEM_COLS from t_forgalom order by id")" \
  "00|$today|1|A-1|GEP-0001|Kávéfőző gép|Első aktiválás|Automata|J-1|141|149|571|161|1|100|15000000|15000000|1450|1450|1450|0|0|0|
01|$today|1|N-1|IRO-0001|Íróasztal|Nyitó állomány|160x80||142|149|571|454|1|200|8000000|8000000|1450|2000|1000|2000000|1500000|1000000|571"
shot opening-posted

# Closed by Alt+F4.
keys "$REG" alt+F4
wait_window_gone "$REG"
wait_focused_window "$(window_name "$MAIN")" >/dev/null
shot register-closed-alt-f4

# --- an opening pasted from an invoice -----------------------------------------
# Keyed as a hurried user does: the name copied with its line's break and
# pasted by Ctrl+V, longer than the field; 5000 characters into "Méret" by
# the context menu's "Beillesztés"; the registration number by the middle
# button from the X selection; the gross value with its currency by
# Shift+Insert. Each field takes what typing it would, as much as it holds.
NAME_COPIED=$'Kávéfőző gép, automata, 15 bar nyomás, tejhabosítóval, rozsdamentes házzal\n'
NAME_STORED="Kávéfőző gép, automata, 15 bar nyomás, tejhabosító"
SIZE_COPIED=$(printf 'M%.0s' {1..5000})
SIZE_STORED=${SIZE_COPIED:0:50}
open_register
movement_header 01 "N-2" "Számláról"
typetext "$REG" "KAV-"
keys "$REG" Tab
field_focus Uc_Leltsz
keys "$REG" Tab
field_focus Uc_Nev
clip "$NAME_COPIED"
keys "$REG" ctrl+v
shot name-pasted
keys "$REG" Tab Tab
field_focus Uc_Meret
# The menu opens at the pointer, at the field's right end: the start of
# the field stays in sight for the pasted text to show.
# Keys sent while the menu is open go to the menu, also when it closes
# before it reads them: the next key waits for the menu to be gone and the
# pasted text to show (the field's left half dark with letters, not with
# its blinking cursor alone).
clip "$SIZE_COPIED"
place Uc_Meret
click_button "$REG" 3 $((PX + PW - 12)) $((PY + PH / 2))
rc=0
probe_wait 10 wait-popup || rc=$?
[ $rc -eq 0 ] || wait_failed $rc "the context menu of Uc_Meret did not open"
menu=$PROBE_OUT
shot size-menu
keys "$REG" b
wait_window_gone "$menu"
wait_text_shown "$REG" $((PX + 4)) $((PY + 3)) $((PW / 2)) $((PH - 6)) 100 "Uc_Meret after the menu's paste"
field_focus Uc_Meret
keys "$REG" Tab
field_focus Uc_Jegyzszam
clip "JSZ-2024/00123456789" primary
place Uc_Jegyzszam
click_button "$REG" 2 $((PX + PW / 2)) $((PY + PH / 2))
keys "$REG" Tab
tab0_fields Uc_Fsz=142 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb Uc_Menny=1 Uc_Brutto
clip $'150 000 Ft\n'
keys "$REG" shift+Insert
keys "$REG" Tab
tab0_fields Uc_Fsz_Esz=454 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=14,5 Uc_Egyebkulcs=14,5 \
  Uc_Ecs=30000 Uc_Ecsado=30000 Uc_Ecsegyeb=30000 Uc_Ecs_esz=571
shot pasted-keyed
keys "$REG" alt+r
posted
expect_eq "the pasted asset" "$(db "select nev, meret from t_vidrol where leltsz = 'KAV-0001'")" \
  "$NAME_STORED|$SIZE_STORED"
expect_eq "the pasted item" \
  "$(db "select mn, nev, meret, jegyzszam, $(m brutto), $(m ecs) from t_forgalom where leltsz = 'KAV-0001'")" \
  "01|$NAME_STORED|$SIZE_STORED|JSZ-2024/001234|15000000|3000000"
shot pasted-posted
keys "$REG" alt+F4
wait_window_gone "$REG"
wait_focused_window "$(window_name "$MAIN")" >/dev/null
gui_done
