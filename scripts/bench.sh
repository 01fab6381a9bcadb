#!/usr/bin/env bash
# Builds (through setup.sh) and runs every benchmark under bench/; figures only, nothing is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for program in build/bin/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" "$@"
done
