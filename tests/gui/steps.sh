# Steps that several errands share: the first start of the program and the
# register form. Sourced after lib.sh.

CHOOSER="Adatbázis választása"
LOGIN="Bejelentkezés"
MAIN_PREFIX="Dorn-Vek Vidroleszköz nyilvántartó program "
COMPANY="Próba Kft."
OPERATOR="Rendszergazda"
PASSWORD="Jelszó-1ő"
MAIN=""

# The chooser on a first start: in the user's data folder (the proposed
# name) or on the private PostgreSQL cluster (the server's fields, a
# database of the scenario's own name). A new company is made, the chooser
# connects to it and the login follows. Sets DB_NAME, DB_FILE and LOGIN_WIN.
choose_new_company() {
  local w
  w=$(wait_focused_window "$CHOOSER")
  # The company name and the create button are drawn focused once the
  # chooser has taken the focus.
  wait_ready "$w" "the chooser"
  shot chooser
  has_state "$w" _NET_WM_STATE_MODAL || miss "the chooser is not modal"
  case "$ENGINE" in
    sqlite)
      DB_NAME=vidrol
      DB_FILE=$XDG_DATA_HOME/Dorn-Vek/$DB_NAME.sqlite
      # The focus starts in the company name; the database name and the
      # first operator are proposed.
      typetext "$w" "$COMPANY"
      keys "$w" Tab Tab
      typesecret "$w" PASSWORD
      keys "$w" Tab
      typesecret "$w" PASSWORD
      shot chooser-filled
      # The create button is the default one on a first start.
      keys "$w" Return
      ;;
    postgresql)
      DB_NAME="gui_${SCENARIO//[^a-z0-9]/_}_$$"
      DB_FILE=""
      PG_DB=$DB_NAME
      # The engine's option, then its fields in their order. The access
      # key clicks the option a moment later; its fields then replace the
      # data folder's row.
      local before
      before=$(region_sum "$w" 10 96 540 26)
      keys "$w" alt+p
      wait_region_change "$w" 10 96 540 26 "$before" "the PostgreSQL option"
      shot chooser-postgresql
      keys "$w" Tab
      keys "$w" ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_HOST"
      keys "$w" Tab ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_PORT"
      keys "$w" Tab ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_USER"
      keys "$w" Tab
      typesecret "$w" VIDROL_TEST_PG_PASSWORD
      # The new database's group: name, company, operator, password twice.
      keys "$w" alt+n ctrl+a
      typetext "$w" "$DB_NAME"
      keys "$w" Tab
      typetext "$w" "$COMPANY"
      keys "$w" Tab ctrl+a
      typetext "$w" "$OPERATOR"
      keys "$w" Tab
      typesecret "$w" PASSWORD
      keys "$w" Tab
      typesecret "$w" PASSWORD
      keys "$w" Tab
      shot chooser-filled
      # On a first start the new database is connected to at once.
      keys "$w" space
      ;;
  esac
  LOGIN_WIN=$(wait_focused_ready "$LOGIN")
  shot login
  db_exists || die "no company database after the chooser: ${DB_FILE:-$DB_NAME}"
  log "company database: ${DB_FILE:-$DB_NAME}"
}

# The login: the operator's name (the field starts empty on a new company)
# and password; sets MAIN to the main window.
login() {
  typetext "$LOGIN_WIN" "$OPERATOR"
  keys "$LOGIN_WIN" Tab
  typesecret "$LOGIN_WIN" PASSWORD
  keys "$LOGIN_WIN" Return
  local rc=0
  probe_wait "$WAIT_WINDOW" --prefix wait-focused "$MAIN_PREFIX" || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "the main window does not hold the focus after the login (${PROBE_OUT})"
  MAIN=$PROBE_OUT
  shot main-window
}

first_start() {
  choose_new_company
  login
}

# A menu of the main window by its access key, then the item that many
# Down presses away from the first one.
menu_item() {  # access key, item index from 0
  keys "$MAIN" "alt+$1"
  local i rc=0
  probe_wait 10 wait-popup || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "the menu alt+$1 did not open"
  for ((i = 0; i < $2; i++)); do keys "$MAIN" Down; done
  shot "menu-$1-$2"
  keys "$MAIN" Return
}

# --- the register form ------------------------------------------------------
# Places in twips from the form's client origin, from the form's design:
# the header directly, the inventory-number frame at 90, 1170, the tab
# control at 90, 1755 (its pages' controls are placed from the control's
# top). On the screen a page's controls sit TAB_DX, TAB_DY pixels further
# (the page's frame and the tab strip's height); the header's exactly.

REGISTER="Vidrol eszközök állományváltozásai"
REG=""
TAB_DX=2
TAB_DY=3
declare -A PLACE=(
  [Uc_Mn]="990 45 375 285"          [Uc_Bizsz]="5175 45 6120 285"
  [Uc_Megj]="990 405 6120 285"      [Uc_Datum]="9945 405 1320 285"
  [Uc_Raktar0]="990 855 600 285"    [Uc_Termek]="3150 855 1920 285"
  [Uc_Leltsz]="1215 1350 1920 285"  [Uc_Nev]="4680 1350 6120 285"
  # tab 0
  [Uc_Meret]="t 900 540 6120 285"        [Uc_Jegyzszam]="t 2250 990 1920 285"
  [Uc_Fsz]="t 2250 1395 1080 285"        [Uc_EcsFsz]="t 2250 1755 1080 285"
  [Uc_KtgFsz]="t 2250 2115 1080 285"     [Uc_FcKt_elhat]="t 2250 2475 1080 285"
  [Uc_Szervezet]="t 2250 2880 720 285"   [Uc_Munkaszam]="t 2250 3285 1440 285"
  [Uc_Raktar]="t 2250 3645 600 285"      [Uc_Dzm]="t 2250 4050 1440 285"
  [Uc_Egyeb]="t 2250 4455 2340 285"      [Uc_Menny]="t 7560 990 1200 285"
  [Uc_Brutto]="t 5625 1755 1680 285"     [Uc_Fsz_Esz]="t 7560 1755 1080 285"
  [Uc_Brutto_egyeb]="t 9135 1755 1680 285" [Uc_Fejltart]="t 5625 2205 1680 285"
  [Uc_Maradvany]="t 5625 2565 1680 285"  [Uc_Leirmod]="t 5625 2925 240 285"
  [Uc_Fck_Tamogatas]="t 5625 3285 1680 285" [Uc_Fckt_arbev]="t 8325 3285 1080 285"
  [Uc_tamogatasi_arany]="t 10080 3285 720 285" [Uc_Ecskulcs]="t 6570 4095 720 285"
  [Uc_Adokulcs]="t 8325 4095 720 285"    [Uc_Egyebkulcs]="t 10080 4050 720 285"
  [Uc_Ecs]="t 5625 4545 1680 285"        [Uc_Ecsado]="t 7380 4545 1680 285"
  [Uc_Ecsegyeb]="t 9135 4545 1680 285"   [Uc_Ecs_esz]="t 6210 4950 1080 285"
  [Command1]="t 90 4905 2445 465"        [Command2]="t 2655 4905 1905 465"
  # tab 1: the first descriptive field, as wide as the shortest text
  # column makes it
  [Ucc_mx_1]="t 2250 780 1500 285"
  # tab 4
  [Grd1]="t 90 360 13830 4560"           [Tartrendben]="t 90 4995 13785 375"
)
# The tab order of tab 0.
TAB0_ORDER=(Uc_Meret Uc_Jegyzszam Uc_Fsz Uc_EcsFsz Uc_KtgFsz Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam
            Uc_Raktar Uc_Dzm Uc_Egyeb Uc_Menny Uc_Brutto Uc_Fsz_Esz Uc_Brutto_egyeb Uc_Fejltart
            Uc_Maradvany Uc_Leirmod Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany Uc_Ecskulcs
            Uc_Adokulcs Uc_Egyebkulcs Uc_Ecs Uc_Ecsado Uc_Ecsegyeb Uc_Ecs_esz)

# Sets PX PY PW PH: a control's place in pixels from the client origin.
place() {  # control
  local p=${PLACE[$1]:-}
  [ -n "$p" ] || die "no place known for $1"
  local -a v
  read -r -a v <<<"$p"
  if [ "${v[0]}" = t ]; then
    PX=$(( (90 + v[1]) / TWIPS_PER_PIXEL + TAB_DX )); PY=$(( (1755 + v[2]) / TWIPS_PER_PIXEL + TAB_DY ))
    PW=$(( v[3] / TWIPS_PER_PIXEL )); PH=$(( v[4] / TWIPS_PER_PIXEL ))
  else
    PX=$(( v[0] / TWIPS_PER_PIXEL )); PY=$(( v[1] / TWIPS_PER_PIXEL ))
    PW=$(( v[2] / TWIPS_PER_PIXEL )); PH=$(( v[3] / TWIPS_PER_PIXEL ))
  fi
}

# Waits until the register form holds the focus in this field.
field_focus() {  # control [seconds]
  place "$1"
  wait_widget_focus "$REG" "$PX" "$PY" "$PW" "$PH" "$1" "${2:-$WAIT_FOCUS}"
}

field_has_focus() {  # control
  place "$1"
  has_ring "$REG" "$PX" "$PY" "$PW" "$PH"
}

# Types into a field once it holds the focus; the text replaces what the
# field shows (a field entered by Tab has its text selected).
fill() {  # control text
  field_focus "$1"
  typetext "$REG" "$2"
}

# Tab out of a field into the next one of the tab order.
tab_to() {  # next control
  keys "$REG" Tab
  field_focus "$1"
}

click_control() {  # control
  place "$1"
  click "$REG" $((PX + PW / 2)) $((PY + PH / 2))
}

# A click into the date field of the depreciation run form, which lies
# across the form right above its start button (its middle 50 pixels
# above the form's bottom edge): in its middle, or that many pixels from
# the form's left edge (20: on the year).
click_run_date() {  # window [x]
  geometry "$1"
  click "$1" "${2:-$((GW / 2))}" $((GH - 50))
}

# An enabled button's caption is drawn black.
control_enabled() {  # control
  place "$1"
  geometry "$REG"
  [ "$(dark_pixels $((GX + PX + 4)) $((GY + PY + 4)) $((PW - 8)) $((PH - 8)))" -gt 20 ]
}

# The tabs' headers: the strip along the tab control's top, a header's
# middle at TAB_X. The current tab's header rises above the others: its
# row 118 (from the client origin) is white where theirs is grey; it is
# painted with its page. A change of the page alone tells nothing: the page
# may still be painted anew from what came before.
TAB_X=(60 175 290)
wait_tab_shown() {  # index of the visible tab, from 0; description
  local x=${TAB_X[$1]} rc=0
  probe_wait "$WAIT_FOCUS" wait-color "$REG" '#FFFFFF' 1 $((x - 20)) 118 40 1 36 || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "$2: tab $1 is not shown (${PROBE_OUT})"
}

# A click on a tab's header.
click_tab() {  # index of the visible tab, from 0
  click "$REG" "${TAB_X[$1]}" 128
  wait_tab_shown "$1" "a click on its header"
}

# A tab chosen by its access key (Alt+1, Alt+2, Alt+3).
alt_tab() {  # 1, 2 or 3
  keys "$REG" "alt+$1"
  wait_tab_shown $(($1 - 1)) "Alt+$1"
}

# A click into the movement code starts the next movement there; the code
# shown is deleted, so the next one can be typed.
click_movement_code() {
  click_control Uc_Mn
  field_focus Uc_Mn
  keys "$REG" End BackSpace BackSpace
}

# The accessories grid: a cell of the first row, by the left and right
# edge of its column in pixels from the grid's left edge (with the font's
# row height of 17 pixels under a header row as high).
GRID_ROW1_TOP=18
GRID_ROW_HEIGHT=17
accessory_cell_click() {  # column left, column right
  place Grd1
  click "$REG" $((PX + ($1 + $2) / 2)) $((PY + GRID_ROW1_TOP + GRID_ROW_HEIGHT / 2))
}

# Waits until the floating cell editor holds the focus in that column of
# the first row.
accessory_editor_in() {  # column left, column right, description
  place Grd1
  wait_outline_within "$REG" $((PX + $1 - 2)) $((PY + GRID_ROW1_TOP - 4)) $(($2 - $1 + 4)) $((GRID_ROW_HEIGHT + 8)) \
    "the cell editor in $3"
}

# The strip along the grid's bottom edge, down to the button under it: it
# changes when the grid's height is cut.
accessory_grid_bottom() {
  place Grd1
  region_sum "$REG" "$PX" $((PY + PH - 24)) "$PW" 28
}

# A right-aligned caption wider than its label loses its first letters at
# the label's left edge: its leftmost columns then hold text.
caption_whole() {  # description left top width (twips from the client origin)
  geometry "$REG"
  local x=$((GX + $2 / TWIPS_PER_PIXEL)) y=$((GY + $3 / TWIPS_PER_PIXEL)) n
  n=$("$PROBE" dark 50 "$x" "$y" 2 19)
  [ "${n:-0}" -eq 0 ] || miss "the caption \"$1\" is cut at its label's left edge"
}

open_register() {
  menu_item t 1
  REG=$(wait_focused_window "$REGISTER")
  has_state "$REG" _NET_WM_STATE_MODAL || miss "the register form is not modal"
  field_focus Uc_Mn
  shot register-open
}

# A browse dialog that the field's check opened: shown with the focus,
# left with Esc; the focus is back in the field.
leave_browse() {  # caption field
  local b
  b=$(wait_focused_window "$1")
  shot "browse"
  keys "$b" Escape
  wait_window_gone "$b"
  field_focus "$2"
}

# The message box after a posting; Enter answers it. The form then loads
# the asset again and shows its descriptive tab with the focus on the tab
# strip, which draws that tab's header light blue (as it draws a header
# under the pointer: a scenario leaves the pointer elsewhere): only then
# is the posting through. A key or click sent before may be taken while
# the box closes and undone by that.
DESCRIPTIVE_TAB_FOCUSED='#E7F4FC'
posted() {
  local m rc=0
  m=$(wait_focused_window "Üzenet")
  shot posted
  keys "$m" Return
  wait_window_gone "$m"
  wait_focus "$REG" "the register form did not get the focus back after the posting"
  probe_wait "$WAIT_FOCUS" wait-color "$REG" "$DESCRIPTIVE_TAB_FOCUSED" 1.5 125 115 100 28 300 || rc=$?
  [ $rc -eq 0 ] || wait_failed $rc "the descriptive tab is not shown with the focus after the posting (${PROBE_OUT})"
}

# The header of a movement keyed through as a user does: code, document
# number, note, the date as proposed, then the stock header fields, which
# this kind leaves closed: leaving each opens its browse, which has nothing
# to offer; Esc closes it and the Up arrow passes the field.
movement_header() {  # code document note
  fill Uc_Mn "$1"
  tab_to Uc_Bizsz
  typetext "$REG" "$2"
  tab_to Uc_Megj
  typetext "$REG" "$3"
  tab_to Uc_Datum
  tab_to Uc_Raktar0
  keys "$REG" Tab
  leave_browse "Raktárak" Uc_Raktar0
  keys "$REG" Up
  tab_to Uc_Termek
  keys "$REG" Tab
  leave_browse "Vidrol eszköz törzsadatok" Uc_Termek
  keys "$REG" Up
  tab_to Uc_Leltsz
}

# An existing asset loaded from the inventory number field (the number
# typed first when given): Tab loads it, the name takes the focus, and Tab
# Tab enters the tab control and the first field of tab 0.
load_asset() {  # [inventory number]
  [ -z "${1:-}" ] || typetext "$REG" "$1"
  keys "$REG" Tab
  field_focus Uc_Nev
  keys "$REG" Tab Tab
}

# A new asset's number proposed from a prefix, then its name; Tab then
# enters the tab control and the first field of tab 0.
new_asset() {  # prefix name
  typetext "$REG" "$1"
  keys "$REG" Tab
  # The proposal is shown and the focus stays for it to be accepted.
  field_focus Uc_Leltsz
  keys "$REG" Tab
  field_focus Uc_Nev
  typetext "$REG" "$2"
  keys "$REG" Tab Tab
  field_focus Uc_Meret
}

# Fields of tab 0 in tab order from the focused one: "name=text" types,
# a bare name is passed with Tab. Each field is checked to hold the focus
# before anything is typed into it.
tab0_fields() {  # entries...
  local i e
  local -a all=("$@")
  for ((i = 0; i < ${#all[@]}; i++)); do
    e=${all[i]}
    field_focus "${e%%=*}"
    [[ "$e" == *=* ]] && typetext "$REG" "${e#*=}"
    [ $((i + 1)) -lt ${#all[@]} ] && keys "$REG" Tab
  done
  return 0
}
