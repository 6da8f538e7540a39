#!/usr/bin/env bash
# Installs what is missing, builds the program with its libraries (not the
# tests) and starts it on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh vidrol
exec build/bin/vidrol "$@"
