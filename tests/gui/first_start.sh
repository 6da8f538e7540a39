#!/usr/bin/env bash
# First start: the chooser offers a new company, the company is made, the
# first operator logs in and the main window opens maximised with the
# focus; "Kilépés" ends the program.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
gui_init "$@"
gui_start

choose_new_company
expect_eq "company" "$(db "select vallnev from x_vallalat")" "$COMPANY"
expect_eq "operators" "$(db "select nev || '|' || kod || '|' || tiltott from x_kezelok")" "$OPERATOR|99|0"
# The password is kept only as a hash.
expect_eq "operator's password stored in clear" \
  "$(db "select count(*) from x_kezelok where jelszo like '%$PASSWORD%'")" 0

login
name=$(window_name "$MAIN")
log "main window: $name"
case "$ENGINE" in
  sqlite) server=$XDG_DATA_HOME/Dorn-Vek ;;
  postgresql) server="$VIDROL_TEST_PG_HOST,$VIDROL_TEST_PG_PORT" ;;
esac
pattern="^${MAIN_PREFIX}[0-9]+\.[0-9]+\.[0-9]+ Gépnév: .+ Felhasználó:$(id -un) SQL Server:(.+) Adatbázis:(.+) Kezelö:(.+)\$"
if [[ "$name" =~ $pattern ]]; then
  expect_eq "caption's server" "${BASH_REMATCH[1]}" "$server"
  expect_eq "caption's database" "${BASH_REMATCH[2]}" "$DB_NAME"
  expect_eq "caption's operator" "${BASH_REMATCH[3]}" "$OPERATOR"
else
  miss "main window's caption: $name"
fi
window_viewable "$MAIN" || miss "the main window is not mapped"
has_state "$MAIN" _NET_WM_STATE_MAXIMIZED_VERT && has_state "$MAIN" _NET_WM_STATE_MAXIMIZED_HORZ \
  || miss "the main window is not maximised: $(prop "$MAIN" _NET_WM_STATE)"
require_focus "$MAIN"

# "&Egyéb" → "Kilépés" ends the program.
menu_item e 1
wait_program_exit 15
expect_eq "program's exit code" "$PROG_RC" 0
gui_done
