#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the tests, on a unix socket in a
# temporary folder, run as the postgres user when started by root.
#   eval "$(scripts/pg-cluster.sh start)"   prints the VIDROL_TEST_PG_* exports
#   scripts/pg-cluster.sh start durable      the same, with every commit synced
#                                            as on a real server (benchmarks)
#   scripts/pg-cluster.sh start c-locale     initialised with the C locale, as
#                                            a server set up without one is
#                                            (lc_ctype C, encoding SQL_ASCII)
#   scripts/pg-cluster.sh stop <folder>      stops it and removes the folder
#   scripts/pg-cluster.sh down <folder>      stops the server, keeps the cluster
#   scripts/pg-cluster.sh up <folder>        starts a server that is down again
set -euo pipefail

pgbin=${VIDROL_PG_BIN:-/usr/lib/postgresql/15/bin}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port=55432

# Starts the server of the cluster in the folder (fast unless "durable").
server_up() {
  local speed="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  [ "${2:-}" = durable ] && speed=""
  as_pg "$pgbin/pg_ctl" -D "$1/data" -w -t 60 -l "$1/server.log" \
    -o "-k $1 -p $port -c listen_addresses='' $speed -c max_connections=200" start >/dev/null
}

cluster_folder() {
  case "$1" in */vidrol-pg.*) ;; *) echo "not a test cluster folder: $1" >&2; exit 1;; esac
}

case "${1:-}" in
start)
  speed="" locale=(-E UTF8 --locale=C.UTF-8)
  for option in "${@:2}"; do
    case "$option" in
      durable) speed=durable ;;
      c-locale) locale=(--locale=C) ;;
      *) echo "unknown option: $option" >&2; exit 2 ;;
    esac
  done
  if [ ! -x "$pgbin/initdb" ] || [ ! -x "$pgbin/pg_ctl" ]; then
    echo "PostgreSQL 15 server programs not found in $pgbin" >&2
    exit 1
  fi
  dir=$(mktemp -d /tmp/vidrol-pg.XXXXXX)   # a folder the postgres user can reach
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  pass=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  (umask 077; printf '%s\n' "$pass" > "$dir/pwfile")
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pwfile"
  user=postgres
  [ "$(id -u)" -eq 0 ] || user=$(id -un)
  if ! as_pg "$pgbin/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/pwfile" \
         --auth-local=scram-sha-256 --auth-host=scram-sha-256 "${locale[@]}" \
         >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  rm -f "$dir/pwfile"
  if ! server_up "$dir" "$speed"; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    exit 1
  fi
  printf 'export VIDROL_TEST_PG_DIR=%q VIDROL_TEST_PG_HOST=%q VIDROL_TEST_PG_PORT=%q VIDROL_TEST_PG_USER=%q VIDROL_TEST_PG_PASSWORD=%q\n' \
         "$dir" "$dir" "$port" "$user" "$pass"
  ;;
down)
  dir=${2:?folder of the cluster}
  cluster_folder "$dir"
  as_pg "$pgbin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null
  ;;
up)
  dir=${2:?folder of the cluster}
  cluster_folder "$dir"
  server_up "$dir"
  ;;
stop)
  dir=${2:?folder of the cluster}
  cluster_folder "$dir"
  if [ -d "$dir/data" ]; then
    as_pg "$pgbin/pg_ctl" -D "$dir/data" -m fast -t 30 stop >/dev/null 2>&1 \
      || as_pg "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start [durable] [c-locale] | stop <folder> | down <folder> | up <folder>" >&2
  exit 2
  ;;
esac
