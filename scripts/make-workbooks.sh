#!/usr/bin/env bash
# Remakes, through LibreOffice, the shipped sample of the client import's
# layout (main_program/ugyfelek.xls) and the small workbook the import's
# tests read (tests/main_program/data/ugyfelek_proba.xls). Quoted cells stay
# text, the others are read as numbers, as a spreadsheet user types them.
# The sample's "Árfajta" column is left empty: a new company has no price
# types, and a code it does not know refuses the whole import.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/ugyfelek.csv" <<'CSV'
"Kód","Név","Árfajta","Cím"
1001,"Kovács János",,"1051 Budapest, Fő utca 1."
1002,"Szabó Éva",,"6720 Szeged, Kárász utca 5."
1003,"Tóth Gáborné",,"9021 Győr, Baross Gábor út 12."
CSV
cat > "$tmp/ugyfelek_proba.csv" <<'CSV'
"Kód","Név","Árfajta","Cím"
"007","Árvíztűrő Tükörfúrógép Kft.","N","7621 Pécs, Király utca 3."
2024,"Őri Ödön",,
,,,
"A-12","Lévai Ibolya","K","3300 Eger, Dobó tér 2."
CSV

convert() {
  HOME="$tmp" soffice --headless --norestore \
    --infilter="CSV:44,34,76,1,,1038,true" \
    --convert-to 'xls:MS Excel 97' --outdir "$tmp" "$tmp/$1.csv" >/dev/null
  cp "$tmp/$1.xls" "$2"
}
convert ugyfelek "$root/main_program/ugyfelek.xls"
convert ugyfelek_proba "$root/tests/main_program/data/ugyfelek_proba.xls"
