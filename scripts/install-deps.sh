#!/usr/bin/env bash
# Installs the Debian packages the build and the program need, only when
# one of them is missing. "test" adds what only the tests need.
set -euo pipefail
pkgs=(cmake g++ make pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6printsupport6
      qt6-translations-l10n qt6-qpa-plugins
      libsodium-dev libshp-dev libsqlite3-dev unixodbc-dev odbcinst libsqliteodbc odbc-postgresql
      postgresql-client-15 libcups2-dev fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35 ccache
      libfreexl-dev libzip-dev libssl-dev libxcb1-dev)
# The tests build with gtest, gmock and libxlsxwriter (their workbooks), run
# a private PostgreSQL server, read printed reports with poppler's tools and
# spreadsheet exports through LibreOffice; the real-window scenarios need an
# X server, openbox, xdotool, xprop, setxkbmap, xclip, the SQLite shell, and
# the headers of Xlib, its shared-memory extension and zlib for their probe.
if [ "${1:-}" = test ]; then
  pkgs+=(libgtest-dev libgmock-dev libxlsxwriter-dev postgresql-15 poppler-utils libreoffice-calc-nogui
         xvfb openbox xdotool xclip x11-utils x11-xkb-utils libx11-dev libxext-dev libxfixes-dev zlib1g-dev sqlite3)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
