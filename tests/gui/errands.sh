# Steps of the errands beyond the register form: assets keyed in, the
# library's forms opened from the menu, message boxes answered, grids read
# by their colours. Sourced after lib.sh and steps.sh.

LIST="Vidrol eszközök lekérdezései"
CARD="Vidrol eszköz karton"
SEARCH="Keresés"
ECS="ECS elszámolás"
ECS_STORNO="Utolsó Écs Visszavonása"
EVZARAS="Év zárása"
KTGOSZT="Költségfelosztás"
BACKUP="Adatbázis mentés-visszatöltés"
IMPORT="Ügyféltörzs importálása..."

# The main window has the focus again.
back_to_main() {
  wait_focused_window "$(window_name "$MAIN")" >/dev/null
}

# Closes the focused form with a key, waits until it is gone and the main
# window has the focus again.
close_form() {  # window key
  keys "$1" "$2"
  wait_window_gone "$1"
  back_to_main
}

# --- assets ---------------------------------------------------------------------

# movement_header with a date typed over the proposed one: the date is
# typed once the date field holds the focus on the way through.
movement_header_on() {  # date code document note
  local datum=$1
  shift
  eval "$(declare -f tab_to | sed '1s/^tab_to/_errands_tab_to/')"
  tab_to() {
    _errands_tab_to "$@"
    if [ "$1" = Uc_Datum ]; then typetext "$REG" "$datum"; fi
    return 0
  }
  movement_header "$@"
  eval "$(declare -f _errands_tab_to | sed '1s/^_errands_tab_to/tab_to/')"
  unset -f _errands_tab_to
}

# Y: the company's open year, as four digits.
open_year() {
  Y=$(db "select akt_ev from t_param")
  [[ "$Y" =~ ^[0-9]{4}$ ]] || die "no open year in t_param: [$Y]"
}

# An activation "00" of one unit keyed into the register form ("Vidrol
# eszközök") and posted, dated as proposed or on the given day; the form
# is closed with Alt+F4. The asset's number is the prefix and 0001.
activate() {  # prefix name gross rate tax-rate other-rate [date yyyy.mm.dd]
  open_register
  if [ -n "${7:-}" ]; then
    movement_header_on "$7" 00 "A-$1" "Aktiválás"
  else
    movement_header 00 "A-$1" "Aktiválás"
  fi
  new_asset "$1-" "$2"
  tab0_fields Uc_Meret Uc_Jegyzszam Uc_Fsz=141 Uc_EcsFsz=149 Uc_KtgFsz=571 \
    Uc_FcKt_elhat Uc_Szervezet Uc_Munkaszam Uc_Raktar Uc_Dzm Uc_Egyeb \
    Uc_Menny=1 "Uc_Brutto=$3" Uc_Fsz_Esz=161 Uc_Brutto_egyeb Uc_Fejltart Uc_Maradvany Uc_Leirmod=1 \
    Uc_Fck_Tamogatas Uc_Fckt_arbev Uc_tamogatasi_arany "Uc_Ecskulcs=$4" "Uc_Adokulcs=$5" "Uc_Egyebkulcs=$6"
  shot "activation-$1"
  keys "$REG" alt+r
  posted
  keys "$REG" alt+F4
  wait_window_gone "$REG"
  back_to_main
  [ "$(db "select count(*) from t_forgalom where mn='00' and leltsz='$1-0001' and stno=1")" = 1 ] \
    || die "the activation of $1-0001 is not in t_forgalom"
}

# --- forms and boxes ------------------------------------------------------------

# An item of "&Törzsadatok karbantartása" (from 0: 2 the asset list, 3 the
# depreciation run, 4 its reversal, 5 the year-end closing, 7 the cost
# allocation) or of "Szer&víz" (0 backup, 5 client import); waits for the
# form to hold the focus and sets FORM to its window.
FORM=""
open_item() {  # menu key, index, caption
  menu_item "$1" "$2"
  FORM=$(wait_focused_window "$3")
  has_state "$FORM" _NET_WM_STATE_MODAL || miss "\"$3\" is not modal"
}

# A period form (the depreciation run, its reversal, the year-end closing)
# reads the company each time it is activated, after it has the focus:
# it has done so when it shows the open year ("Aktuális év:", its third
# row, the value right of the captions). Keys pressed before may act on
# what it showed before (a button enabled in its design, the date of its
# design).
wait_period_form() {  # window description
  geometry "$1"
  wait_text_shown "$1" 100 56 $((GW - 110)) 12 20 "$2: the open year"
}

# The cost allocation form goes to its saved place, is sized as saved and
# reads the assets as it is activated, after it has the focus: it has done
# so when the assets' grid shows its first row's text (right of "Id").
wait_allocation_ready() {  # window
  wait_text_shown "$1" 110 20 300 14 30 "the cost allocation's assets"
}

# The run form's date field lies across the form right above its start
# button (its middle 50 pixels above the form's bottom edge); waits until
# it holds the focus, before a date is typed into it.
run_date_focus() {  # window
  geometry "$1"
  wait_outline_within "$1" 0 $((GH - 66)) "$GW" 32 "the run's date"
}

# A message box of that title holding the focus, answered with a key;
# afterwards the focus is back in the given window (none: another box
# follows).
answer() {  # title key window-after|"" [label]
  local b
  b=$(wait_focused_window "$1")
  shot "${4:-box}"
  keys "$b" "$2"
  wait_window_gone "$b"
  [ -n "$3" ] || return 0
  wait_focus "$3" "\"$(window_name "$3")\" did not get the focus back after \"$1\""
}

# Whether no box of that title is shown.
no_box() {  # title
  [ -z "$(windows_named "$1")" ]
}

# The caption of the button along the bottom of a small form is drawn
# black when the button is enabled, grey when it is not.
bottom_button_enabled() {  # window
  geometry "$1"
  [ "$(dark_pixels $((GX + 14)) $((GY + GH - 32)) $((GW - 28)) 22)" -gt 30 ]
}

# --- the search form ----------------------------------------------------------------
# "Keresés" (F3 over a list): the column list, the text searched for (at
# 168, 10, 127 x 19 pixels from the form's client origin), how it matches,
# "Következö keresése" (Alt+K).

# Opens the search form over a list (F3); sets S to its window.
open_search() {  # list window
  keys "$1" F3
  S=$(wait_focused_window "$SEARCH")
}

# From the column list, where the focus starts, Tab to the text searched
# for; it is typed once the field holds the focus.
search_text() {  # text
  keys "$S" Tab
  wait_widget_focus "$S" 168 10 127 19 "the text searched for"
  typetext "$S" "$1"
}

# --- grids ----------------------------------------------------------------------
# The grid draws a line of GRID_LINE between its rows; the current row is
# painted CURRENT_ROW (the current cell a stronger blue).

GRID_LINE='#C7C7C7'
CURRENT_ROW='#AAFFFF'

# Colours of one pixel column of the window, "y colour" a line, from y0 to y1
# (pixels from the client origin).
pixel_column() {  # window x y0 y1
  "$PROBE" --window "$1" column "$2" "$3" $(($4 - $3)) 2>/dev/null | awk -v y0="$3" '{ print $1 + y0, $2 }'
}

# The lines below the header row and below each data row, as y values; a
# grid whose top is at y0 (its header row first).
grid_lines() {  # window x y0 y1
  pixel_column "$@" | awk -v c="$GRID_LINE" '$2 == c { print $1 }'
}

# The number of the current data row (1 = the first below the header), 0
# when no row is painted current.
current_row() {  # window x y0 y1
  pixel_column "$@" | awk -v c="$GRID_LINE" -v h="$CURRENT_ROW" \
    '$2 == c { n++ } $2 == h { print n; found = 1; exit } END { if (!found) print 0 }'
}

# The data rows of a grid: the lines below its header and rows, less one.
grid_row_count() {  # window x y0 y1
  local n
  n=$(grid_lines "$@" | wc -l)
  echo $((n > 0 ? n - 1 : 0))
}

# Waits until the grid shows that many data rows: a grid is filled after
# its window has the focus, and filled again after a change.
wait_rows() {  # window x y0 y1 rows description [seconds]
  now_ms
  local end=$(( NOW + ${7:-$WAIT_WINDOW} * 1000 )) n
  while :; do
    n=$(grid_row_count "$1" "$2" "$3" "$4")
    [ "$n" = "$5" ] && { log "ok: $6 = $5"; return 0; }
    now_ms
    [ "$NOW" -lt "$end" ] || break
    pause 0.15
  done
  miss "$6: expected [$5] rows, the grid shows [$n]"
}

# Waits until a data row of the grid shows text at x, that wide (the
# header row and the rows as high as the accessories grid's): the grid has
# read its rows, not only been laid out with an empty one.
wait_row_text() {  # window x y0 row width description
  wait_text_shown "$1" "$2" $(($3 + GRID_ROW1_TOP + ($4 - 1) * GRID_ROW_HEIGHT + 2)) "$5" $((GRID_ROW_HEIGHT - 4)) 20 "$6"
}

# Sets ROW_Y: the middle of a data row, as y from the client origin; the
# step fails when the grid has no such row.
row_y() {  # window x y0 y1 row
  local -a l
  mapfile -t l < <(grid_lines "$1" "$2" "$3" "$4")
  [ ${#l[@]} -gt "$5" ] || die "the grid of \"$(window_name "$1")\" has no row $5 (lines: ${l[*]})"
  ROW_Y=$(( (l[$5 - 1] + l[$5]) / 2 ))
}

# The middle of a data row, printed (a missing row prints nothing, and a
# click there fails its step).
row_middle() {  # window x y0 y1 row
  row_y "$@"
  echo "$ROW_Y"
}

# A click at that many pixels from the grid's left edge into a data row,
# which is then painted current (the row's colour read in column x).
click_row() {  # window x y0 y1 row click-x description
  row_y "$1" "$2" "$3" "$4" "$5"
  click "$1" "$6" "$ROW_Y"
  wait_current_row "$1" "$2" "$3" "$4" "$5" "$7"
}

wait_current_row() {  # window x y0 y1 row description
  now_ms
  local end=$(( NOW + WAIT_FOCUS * 1000 )) r
  while :; do
    r=$(current_row "$1" "$2" "$3" "$4")
    [ "$r" = "$5" ] && { log "ok: $6: row $5"; return 0; }
    now_ms
    [ "$NOW" -lt "$end" ] || break
    pause 0.15
  done
  miss "$6: the current row is $r, not $5"
}

# A click with the right button while Ctrl is held.
ctrl_right_click() {  # window x y
  require_place "$1" "${2:-}" "${3:-}" "Ctrl+right click"
  require_focus "$1"
  geometry "$1"
  move_pointer $((GX + $2)) $((GY + $3))
  timeout 10 xdotool keydown ctrl click 3 keyup ctrl || die "Ctrl+right click failed"
}

# Amounts in fillér, as integers, for comparing.
m() { echo "cast(round($1 * 100) as integer)"; }
