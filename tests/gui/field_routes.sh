#!/usr/bin/env bash
# Texts dragged with the mouse from another program's window into the
# register form's fields: each drop is taken as a paste by the field's own
# rules. A name longer than "Megnevezés" keeps its first 50 characters; a
# grouped amount with its currency dropped into "Bruttó érték" is the
# amount, while a text with letters or a decimal part (dropped, or pasted
# by the keys) leaves it as it was; an account dropped into the contra
# account of the accumulated depreciation, which takes no typing while that
# amount is 0, is refused. Every drop is a copy: the source keeps its text.
# The company database is read after the posting.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
gui_init "$@"
DRAG=${VIDROL_GUI_DRAG:-$(dirname "$PROBE")/vidrol_gui_drag}
[ -x "$DRAG" ] || { echo "The drag source is not built: $DRAG" >&2; exit 1; }
gui_start
first_start

m() { echo "cast(round($1 * 100) as bigint)"; }

# --- a drag from another program -----------------------------------------------
# The source window (drag_source.cpp) opens below the register form with
# the focus; the press on it and a move start the drag, which shows the
# drag's pointer. The pointer then goes over each control named: over a
# field that takes the drop the pointer changes, over one that refuses it
# it is the refusing pointer again. The release drops onto the last one.
# The source prints what the target took; DROPPED holds it. The register
# form then has the focus again.
DRAG_SOURCE="Húzás forrása"
DROPPED=""
drag_pointer_changed() {  # pointer checksum description
  local rc=0
  probe_wait 10 wait-cursor-not "$1" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$2"
}
control_middle() {  # control: sets CX CY on the screen
  place "$1"
  geometry "$REG"
  CX=$((GX + PX + PW / 2)) CY=$((GY + PY + PH / 2))
}
source_done() { [ -s "$TMP/drag.out" ]; }
drag_into() {  # text control[=refused]...
  local text=$1 src sx sy arrow refusing taking target
  shift
  : >"$TMP/drag.out"
  "$DRAG" "$DRAG_SOURCE" 20 820 "$text" >"$TMP/drag.out" 2>>"$OUT/drag.err" &
  local pid=$!
  src=$(wait_focused_window "$DRAG_SOURCE")
  geometry "$src"
  sx=$((GX + GW / 2)) sy=$((GY + GH / 2))
  move_pointer "$sx" "$sy"
  arrow=$("$PROBE" cursor)
  xdotool mousedown 1 || die "the press on the drag source failed"
  move_pointer $((sx + 40)) "$sy"
  drag_pointer_changed "$arrow" "the drag from \"$DRAG_SOURCE\" did not start"
  refusing=$("$PROBE" cursor)
  taking=""
  for target in "$@"; do
    control_middle "${target%=refused}"
    move_pointer "$CX" "$CY"
    if [ "$target" != "${target%=refused}" ]; then
      # Back to the refusing pointer from one that took it.
      [ -n "$taking" ] || die "a refused target must follow one that takes the drop"
      drag_pointer_changed "$taking" "the pointer over ${target%=refused} still takes the drop"
      expect_eq "the pointer over ${target%=refused}" "$("$PROBE" cursor)" "$refusing"
    else
      drag_pointer_changed "$refusing" "${target} does not take the drop"
      taking=$("$PROBE" cursor)
    fi
  done
  shot "drag-over-${target%=refused}"
  xdotool mouseup 1 || die "the release of the drag failed"
  wait_until 10 "the drag's end" source_done || die "the drag source did not end its drag"
  DROPPED=$(head -1 "$TMP/drag.out")
  wait "$pid" || die "the drag source failed"
  wait_focus "$REG" "the register form did not get the focus back after the drop"
  log "dropped \"$text\" onto $target: $DROPPED"
}

NAME_DRAGGED="Irodai forgószék, fekete bőr, állítható karfa, gurulós, 5 láb."
NAME_STORED=${NAME_DRAGGED:0:50}

open_register
movement_header 01 "H-1" "Húzással"
typetext "$REG" "HUZ-"
keys "$REG" Tab
field_focus Uc_Leltsz
keys "$REG" Tab
field_focus Uc_Nev
# --- a name longer than the field ------------------------------------------------
drag_into "$NAME_DRAGGED" Uc_Nev
expect_eq "the name's drop" "$DROPPED" copy
field_focus Uc_Nev
shot name-dropped
keys "$REG" Tab Tab
tab0_fields Uc_Meret Uc_Jegyzszam Uc_Fsz=142 Uc_EcsFsz=149 Uc_KtgFsz=571 \
  Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb Uc_Menny=1 Uc_Brutto

# --- amounts into "Bruttó érték" ---------------------------------------------------
# Grouped, with its currency: the amount in place of the 0 shown.
drag_into "1 234 500 Ft" Uc_Brutto
expect_eq "the grouped amount's drop" "$DROPPED" copy
field_focus Uc_Brutto
shot amount-dropped
# No amount of whole forints: taken as drops, they leave the amount.
drag_into "12a 345,5x" Uc_Brutto
expect_eq "the drop with letters" "$DROPPED" copy
drag_into "1 234,50" Uc_Brutto
expect_eq "the drop with a decimal part" "$DROPPED" copy
# Pasted by the keys, the same: the field holds whole forints.
field_focus Uc_Brutto
clip "1 234,50"
keys "$REG" ctrl+v
shot amount-kept

# --- a field that takes no typing ----------------------------------------------------
# The contra account of the accumulated depreciation while that is 0.
drag_into "571" Uc_Brutto Uc_Ecs_esz=refused
expect_eq "the drop onto the locked contra account" "$DROPPED" ignore
field_focus Uc_Brutto
keys "$REG" Tab
tab0_fields Uc_Fsz_Esz=454 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
  Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs=14,5 Uc_Adokulcs=14,5 Uc_Egyebkulcs=14,5
shot dropped-keyed
keys "$REG" alt+r
posted
expect_eq "the asset" "$(db "select nev from t_vidrol where leltsz = 'HUZ-0001'")" "$NAME_STORED"
expect_eq "the item" \
  "$(db "select mn, nev, $(m brutto), fsz_esz, coalesce(ecs_esz, '') from t_forgalom where leltsz = 'HUZ-0001'")" \
  "01|$NAME_STORED|123450000|454|"
shot posted
keys "$REG" alt+F4
wait_window_gone "$REG"
wait_focused_window "$(window_name "$MAIN")" >/dev/null
gui_done
