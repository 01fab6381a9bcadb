#!/usr/bin/env bash
# Installs every package the system and its tests need, then configures and builds. Safe to run again.
#   scripts/setup.sh             Release build in build/
#   scripts/setup.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_flags=(-DCMAKE_BUILD_TYPE=Release)
for arg in "$@"; do
    case "$arg" in
        --sanitize) build_dir=build-sanitize; cmake_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVR500_SANITIZE=ON) ;;
        *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

packages=(
    build-essential cmake pkg-config
    libsqlite3-dev sqlite3 libcurl4-openssl-dev libjsoncpp-dev libminizip-dev zlib1g-dev libboost-dev
    qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libtiff-dev libchm-dev libssl-dev pkexec
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    python3 python3-pyftpdlib dbus dbus-bin python3-dbus python3-gi fp-utils
    xvfb xauth xdotool x11-utils fonts-noto-cjk fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "setup.sh: installing ${missing[*]}"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "setup.sh: run as root to install ${missing[*]}" >&2; exit 1; }
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The users who send faxes are one system group: only they (and root) reach the history, its locks and ProgramData.
if [ "$(id -u)" -eq 0 ]; then
    scripts/install_places.sh
fi

cmake -S . -B "$build_dir" "${cmake_flags[@]}"
cmake --build "$build_dir" -j"$(nproc)"
