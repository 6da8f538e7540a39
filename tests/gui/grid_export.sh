#!/usr/bin/env bash
# The spreadsheet export of the asset card's grid (Ctrl with the right
# button) where nothing can open the file: the program's PATH holds no
# xdg-open (nor any other program: on SQLite it starts none itself) and
# the XDG data folders hold no applications. The program says it cannot
# open the file; the file, in the user's private export folder, holds the
# grid's cells, as LibreOffice reads them back.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"

OFFICE=$(command -v libreoffice || command -v soffice || true)
[ -n "$OFFICE" ] || die "no LibreOffice to read the export back (scripts/install-deps.sh test installs it)"
# The programs the program may start, as links in a folder of their own.
NEEDED=()
mkdir -p "$TMP/bin" "$TMP/data-dirs" "$TMP/tmp"
for p in "${NEEDED[@]}"; do ln -s "$(command -v "$p")" "$TMP/bin/$p"; done
REAL_PROGRAM=$PROGRAM
PROGRAM=$TMP/vidrol
cat >"$PROGRAM" <<EOF
#!/bin/sh
PATH='$TMP/bin' XDG_DATA_DIRS='$TMP/data-dirs' TMPDIR='$TMP/tmp'
export PATH XDG_DATA_DIRS TMPDIR
exec '$REAL_PROGRAM' "\$@"
EOF
chmod +x "$PROGRAM"
gui_start
first_start
for d in "$XDG_DATA_HOME" "$TMP/data-dirs"; do
  [ ! -e "$d/applications" ] && [ ! -e "$d/mime" ] || die "$d holds applications or MIME types"
done
PATH="$TMP/bin" command -v xdg-open >/dev/null && die "xdg-open is on the program's PATH"

NAME="Kávé & tea <gép>"
activate GEP "$NAME" 1234567 14,5 14,5 14,5
EXPORT=$XDG_RUNTIME_DIR/vidrol-export/excelexp.xls

# --- the card of the asset -------------------------------------------------------------
open_item t 2 "$LIST"
L=$FORM
wait_rows "$L" 200 26 200 1 "rows of the list"
wait_row_text "$L" 130 26 1 150 "the list's name"
click_row "$L" 200 26 200 1 60 "the list after the click"
keys "$L" alt+k
C=$(wait_focused_window "$CARD")
geometry "$C"
CTOP=114
CBOTTOM=$((GH - 20))
wait_rows "$C" 150 $CTOP $CBOTTOM 1 "items on the card"
wait_row_text "$C" 112 $CTOP 1 70 "the card's item's date"
click_row "$C" 150 $CTOP $CBOTTOM 1 50 "the card's item after the click"
y=$ROW_Y
shot card

# --- the export --------------------------------------------------------------------
[ ! -e "$EXPORT" ] || die "an export exists before the export: $EXPORT"
ctrl_right_click "$C" 150 "$y"
answer "Üzenet" Return "$C" cannot-open
[ -s "$EXPORT" ] || die "no export file: $EXPORT"
expect_eq "files in TMPDIR" "$(ls -A "$TMP/tmp")" ""
others=$(for w in $(xdotool search --onlyvisible --class '^vidrol$' 2>/dev/null); do
  n=$(window_name "$w")
  case "$n" in "$CARD" | "$LIST" | "$MAIN_PREFIX"* | "") ;; *) echo "$n" ;; esac
done)
expect_eq "other windows of the program after the export" "$others" ""

# LibreOffice reads the file: one line per grid row, UTF-8, numbers in the
# C locale's form (the gross value is shown grouped, "1 234 567"; the card
# shows the normal track's items).
mkdir -p "$TMP/lo"
cp "$EXPORT" "$TMP/lo/excelexp.xls"
HOME=$TMP/lo timeout 90 "$OFFICE" --headless --norestore \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033' --outdir "$TMP/lo" "$TMP/lo/excelexp.xls" \
  >"$OUT/libreoffice.log" 2>&1 || die "LibreOffice could not read the export (libreoffice.log)"
cp "$TMP/lo/excelexp.csv" "$OUT/excelexp.csv"
item=$(db "select id, replace(datum, '-', '.') from t_forgalom where leltsz='GEP-0001'")
mnev=$(db "select mnev from t_mozgas where mn='00' and ervdatig is null")
expect_eq "the export's cells" "$(tr -d '\r' <"$TMP/lo/excelexp.csv")" \
  "idd,datum,mn,mnev,bizsz,leltsz,nev,menny,brutto,ecs,ecsnem
${item%%|*},${item#*|},00,$mnev,A-GEP,GEP-0001,$NAME,1,1234567,0,Számviteli értékcsökkenés"

keys "$C" Escape
wait_window_gone "$C"
wait_focused_window "$LIST" >/dev/null
close_form "$L" Escape
gui_done
