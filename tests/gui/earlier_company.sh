#!/usr/bin/env bash
# A company made by an earlier version of the program: opened again, it is
# brought up to date (version and amount guards) and the main window opens;
# a company of a newer version is refused with a message, the chooser comes
# again and cancelling it ends the program.
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
gui_init "$@"
gui_start

first_start
version=$(db "select verzio from x_schemaver")
log "schema version: $version"
menu_item e 1
wait_program_exit 15

# The company as version 4 left it: no amount guard, and one amount that
# version let in beyond today's limit.
case "$ENGINE" in
  sqlite)
    for t in $(db "select name from sqlite_master where type = 'trigger'"); do db "drop trigger $t" >/dev/null; done
    guards="select count(*) from sqlite_master where type = 'trigger' and name like '%osszeghatar%'"
    ;;
  postgresql)
    db "do \$\$ declare r record; begin for r in select tgname, tgrelid::regclass as t from pg_trigger
        where tgname like '%osszeghatar%' loop execute format('drop trigger %I on %s', r.tgname, r.t); end loop;
        end \$\$" >/dev/null
    guards="select count(*) from pg_trigger where tgname like '%osszeghatar%'"
    ;;
esac
db "update x_schemaver set verzio = 4" >/dev/null
db "insert into t_forgalom (torzs_id, mn, datum, stno, brutto) values (1, '00', '2024-01-01', 1, 10000000000000)" >/dev/null
expect_eq "guards before the opening" "$(db "$guards")" 0

# Opened again: the chooser's saved company, the last operator's password.
start_again() {
  "$PROGRAM" >>"$OUT/program.out" 2>>"$OUT/program.err" &
  PROG_PID=$!
  log "program started again (pid $PROG_PID)"
  local w
  w=$(wait_focused_window "$CHOOSER")
  wait_ready "$w" "the chooser"
  shot "$1-chooser"
  if [ "$ENGINE" = postgresql ]; then
    # The password is never kept: typed again, then the server's list,
    # where the company is chosen again.
    keys "$w" alt+j
    typesecret "$w" VIDROL_TEST_PG_PASSWORD
    local before
    before=$(region_sum "$w" 10 170 450 190)
    # "Frissítés" (its access key is shared with the user's field).
    click "$w" 509 181
    wait_region_change "$w" 10 170 450 190 "$before" "the server's databases"
    shot "$1-chooser-listed"
    # "Kapcsolódás" (its access key is shared with the server's field).
    click "$w" 411 609
  else
    keys "$w" Return
  fi
  LOGIN_WIN=$(wait_focused_ready "$LOGIN")
  typesecret "$LOGIN_WIN" PASSWORD
  keys "$LOGIN_WIN" Return
}
start_again earlier
probe_wait "$WAIT_WINDOW" --prefix wait-focused "$MAIN_PREFIX" || wait_failed $? "no main window after opening the earlier company"
MAIN=$PROBE_OUT
shot earlier-main-window
expect_eq "version after the opening" "$(db "select verzio from x_schemaver")" "$version"
[ "$(db "$guards")" -gt 0 ] || miss "no amount guard after the opening"
# The row beyond the limit stays and can be reversed; a new one is refused.
expect_eq "reversal of the old row" "$(db "update t_forgalom set stno = 0 where brutto = 10000000000000; select count(*) from t_forgalom where stno = 0")" 1
case "$ENGINE" in
  sqlite) bad="'abc'" ;;
  postgresql) bad="'NaN'" ;;
esac
refused=$(db_attempt "insert into t_forgalom (torzs_id, mn, datum, stno, brutto) values (1, '00', '2024-01-01', 1, $bad)")
log "a new text amount: $refused"
[[ "$refused" == *"Egy összeg nem szám: t_forgalom.brutto"* ]] || miss "a text amount was not refused: $refused"
menu_item e 1
wait_program_exit 15

# A newer version than the program: told, the chooser again, cancelled.
db "update x_schemaver set verzio = $((version + 1))" >/dev/null
start_again newer
box=$(wait_focused_window "Hiba!")
shot newer-refused
keys "$box" Return
w=$(wait_focused_window "$CHOOSER")
shot newer-chooser-again
keys "$w" Escape
wait_program_exit 15
expect_eq "version of the newer company" "$(db "select verzio from x_schemaver")" "$((version + 1))"
gui_done
