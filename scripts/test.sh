#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL cluster and
# runs every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

pgbin=/usr/lib/postgresql/15/bin
pgdir=$(mktemp -d /tmp/vidrol-pg.XXXXXX)
chmod 755 "$pgdir"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
[ "$(id -u)" -eq 0 ] && chown postgres "$pgdir"
stop_pg() { as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$pgdir"; }
trap stop_pg EXIT

pgpass=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$pgpass" > "$pgdir/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres "$pgdir/pwfile"
as_pg "$pgbin/initdb" -D "$pgdir/data" -U postgres --pwfile="$pgdir/pwfile" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
rm -f "$pgdir/pwfile"
port=55432
as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -w -l "$pgdir/log" \
      -o "-k $pgdir -p $port -c listen_addresses='' -c fsync=off -c max_connections=100" start >/dev/null

export VIDROL_TEST_PG_HOST="$pgdir" VIDROL_TEST_PG_PORT="$port" \
       VIDROL_TEST_PG_USER=postgres VIDROL_TEST_PG_PASSWORD="$pgpass"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
