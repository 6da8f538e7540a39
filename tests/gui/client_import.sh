#!/usr/bin/env bash
# The client import into a new company: the shipped sample workbook
# (ugyfelek.xls beside the program) is chosen in the browse dialog and
# imported; its three clients are in e_ugyf, with no price type.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

SAMPLE=$(cd "$(dirname "$PROGRAM")" && pwd)/ugyfelek.xls
[ -f "$SAMPLE" ] || die "no sample workbook beside the program: $SAMPLE"
clients="select kod, nev, coalesce(arfajta, ''), cim from e_ugyf order by kod"

# "Szer&víz" → "Ügyféltörzs konverzió E&xcelből".
open_item v 5 "$IMPORT"
I=$FORM
wait_ready "$I" "the import form"
shot import-form
# Alt+L browses; the file name is typed into the dialog's name field.
keys "$I" alt+l
D=$(wait_focused_ready "Ügyfél törzs(EXCEL) tallózás")
shot browse-dialog
has_state "$D" _NET_WM_STATE_MODAL || miss "the browse dialog is not modal"
typetext "$D" "$SAMPLE"
keys "$D" Return
wait_window_gone "$D"
# The form has the focus again once its path field is drawn focused, the
# file chosen in it.
wait_focused_ready "$IMPORT" >/dev/null
# The name field's completion list may still be open, and would take the
# import's key.
wait_no_popup "the browse dialog's completion list"
shot file-chosen

# Alt+I imports: success is told under "cmdImport_Click()", a mapped
# refusal under "ExcelImport".
keys "$I" alt+i
told() { [ -n "$(windows_named "cmdImport_Click()")$(windows_named ExcelImport)" ]; }
wait_until "$WAIT_WINDOW" "the import's message" told || die "no message after the import"
if [ -n "$(windows_named ExcelImport)" ]; then
  answer "ExcelImport" Return "$I" import-refused
  miss "the sample workbook was refused"
else
  answer "cmdImport_Click()" Return "$I" import-done
fi
expect_eq "clients after the import" "$(db "$clients" 2>/dev/null || true)" "1001|Kovács János||1051 Budapest, Fő utca 1.
1002|Szabó Éva||6720 Szeged, Kárász utca 5.
1003|Tóth Gáborné||9021 Győr, Baross Gábor út 12."
close_form "$I" Escape
gui_done
