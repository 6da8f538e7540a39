#!/usr/bin/env bash
# Backup and restore of a new company with one activated asset: a backup
# is made under a typed name, a depreciation run changes the company, the
# backup is restored over it; the run is gone, and the program goes on
# working on the restored company (the same run is made again).
. "$(dirname "$0")/lib.sh"
. "$GUI_DIR/steps.sh"
. "$GUI_DIR/errands.sh"
gui_init "$@"
gui_start
first_start

activate GEP "Kávéfőző gép" 150000 14,5 14,5 14,5
state="select (select coalesce(ecsdat, '') from t_param), (select count(*) from t_ecsadmin),
       (select group_concat(mn || ':' || stno, ',') from (select mn, stno from t_forgalom order by id))"
require_eq "the company before the backup" "$(db "$state")" "|0|00:1"
BAK_DIR=$XDG_DATA_HOME/Dorn-Vek/Mentes
# A name of 18 characters: the file list shows it whole.
NAME=Joments2026-elotte

# A depreciation run to the proposed date, the end of this month.
run() {
  open_item t 3 "$ECS"
  wait_period_form "$FORM" "the run form"
  run_date_focus "$FORM"
  keys "$FORM" Return Return
  answer "Üzenet" Return "$FORM" "$1"
  close_form "$FORM" Escape
}
month_end=$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%F)

# --- the backup --------------------------------------------------------------------
open_item v 0 "$BACKUP"
B=$FORM
shot backup-dialog
# "Mentés &neve:" leads to the name (the one control drawn focused); the
# start button is "Mentés &indítása".
keys "$B" alt+n
wait_ready "$B" "the backup's name"
typetext "$B" "$NAME"
keys "$B" alt+i
answer "Rendben" Return "$B" backup-done
[ -s "$BAK_DIR/$NAME.bak" ] || miss "no backup $BAK_DIR/$NAME.bak"
close_form "$B" Escape

# --- the change --------------------------------------------------------------------
run change
require_eq "the company after the change" "$(db "$state")" "$month_end|1|00:1,99:1"

# --- the restore -------------------------------------------------------------------
open_item v 0 "$BACKUP"
B=$FORM
# "&Visszatöltés" shows the folder's backups; the one made above is the
# first (and only) in the list, right of the folder list, which is laid
# out anew: clicked once it is drawn there. The path along the bottom then
# names the backup.
keys "$B" alt+v
wait_white_shown "$B" 262 100 166 40 "the list of backups"
shot restore-mode
path_before=$(region_sum "$B" 10 362 580 20)
click "$B" 365 89
wait_region_change "$B" 10 362 580 20 "$path_before" "the path of the chosen backup"
shot restore-chosen
keys "$B" alt+i
answer "Kérdés" Return "" restore-question
answer "Rendben" Return "$B" restore-done
close_form "$B" Escape
expect_eq "the company after the restore" "$(db "$state")" "|0|00:1"

# --- the program works on -------------------------------------------------------------
run after-restore
expect_eq "the company after a run on the restored company" "$(db "$state")" "$month_end|1|00:1,99:1"
gui_done
