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
      typetext "$w" "$PASSWORD"
      keys "$w" Tab
      typetext "$w" "$PASSWORD"
      shot chooser-filled
      # The create button is the default one on a first start.
      keys "$w" Return
      ;;
    postgresql)
      DB_NAME="gui_${SCENARIO//[^a-z0-9]/_}_$$"
      DB_FILE=""
      PG_DB=$DB_NAME
      # The engine's option, then its fields in their order.
      keys "$w" alt+p
      keys "$w" Tab
      keys "$w" ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_HOST"
      keys "$w" Tab ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_PORT"
      keys "$w" Tab ctrl+a
      typetext "$w" "$VIDROL_TEST_PG_USER"
      keys "$w" Tab
      typetext "$w" "$VIDROL_TEST_PG_PASSWORD"
      # The new database's group: name, company, operator, password twice.
      keys "$w" alt+n ctrl+a
      typetext "$w" "$DB_NAME"
      keys "$w" Tab
      typetext "$w" "$COMPANY"
      keys "$w" Tab ctrl+a
      typetext "$w" "$OPERATOR"
      keys "$w" Tab
      typetext "$w" "$PASSWORD"
      keys "$w" Tab
      typetext "$w" "$PASSWORD"
      keys "$w" Tab
      shot chooser-filled
      # On a first start the new database is connected to at once.
      keys "$w" space
      ;;
  esac
  LOGIN_WIN=$(wait_focused_window "$LOGIN")
  shot login
  db_exists || die "no company database after the chooser: ${DB_FILE:-$DB_NAME}"
  log "company database: ${DB_FILE:-$DB_NAME}"
}

# The login: the operator's name (the field starts empty on a new company)
# and password; sets MAIN to the main window.
login() {
  typetext "$LOGIN_WIN" "$OPERATOR"
  keys "$LOGIN_WIN" Tab
  typetext "$LOGIN_WIN" "$PASSWORD"
  keys "$LOGIN_WIN" Return
  local end=$(( $(date +%s%3N) + WAIT_WINDOW * 1000 )) f
  while :; do
    f=$(focused_window)
    [[ -n "$f" && "$(window_name "$f")" == "$MAIN_PREFIX"* ]] && window_viewable "$f" && break
    program_running || die "the program ended after the login"
    [ "$(date +%s%3N)" -lt "$end" ] || die "the main window does not hold the focus after the login"
    sleep 0.1
  done
  MAIN=$f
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
  local i
  popup_shown() { [ -n "$(popups)" ]; }
  wait_until 10 "menu" popup_shown || die "the menu alt+$1 did not open"
  for ((i = 0; i < $2; i++)); do keys "$MAIN" Down; done
  shot "menu-$1-$2"
  keys "$MAIN" Return
}

# Shown override-redirect windows of the program (menus, tooltips).
popups() {
  local w
  for w in $(xdotool search --onlyvisible --class '^vidrol$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
  done
  return 0
}
