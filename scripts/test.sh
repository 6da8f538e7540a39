#!/usr/bin/env bash
# Installs what is missing, builds with every core, starts a private
# PostgreSQL cluster and runs every test. Exits non-zero when anything
# fails. Extra arguments go to ctest (for instance -R ado).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
start=$(date +%s)
VIDROL_TESTS=ON scripts/build.sh
built=$(date +%s)

pgdir=""
cleanup() {
  if [ -n "$pgdir" ]; then scripts/pg-cluster.sh stop "$pgdir" || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if cluster=$(scripts/pg-cluster.sh start); then
  eval "$cluster"
  pgdir=$VIDROL_TEST_PG_DIR
  echo "PostgreSQL test cluster on $VIDROL_TEST_PG_HOST (port $VIDROL_TEST_PG_PORT)"
else
  # Outside CI the database tests then run on SQLite only; in CI the
  # PostgreSQL cases fail (the test fixture refuses to skip them).
  echo "PostgreSQL test cluster could not be started" >&2
  case "${CI:-}" in true|1|yes) exit 1;; esac
fi

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=$?
echo "Build: $((built - start)) s, tests: $(( $(date +%s) - built )) s"
exit $status
