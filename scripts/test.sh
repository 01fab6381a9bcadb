#!/usr/bin/env bash
# Builds (through setup.sh) and runs the whole test suite.
#   scripts/test.sh             Release build
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
setup_args=()
for arg in "$@"; do
    case "$arg" in
        --sanitize) build_dir=build-sanitize; setup_args+=(--sanitize) ;;
        *) echo "test.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

scripts/setup.sh "${setup_args[@]}"

# The layer order of the libraries: no include reaches a higher layer or leaves out its folder.
scripts/check_layers.py

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

# The tray tests need a session bus; each test still starts its own private bus where it checks the balloons.
cd "$build_dir"
dbus-run-session -- ctest --output-on-failure -j"$(nproc)" --timeout 300
