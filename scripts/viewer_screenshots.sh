#!/usr/bin/env bash
# Saves pictures of the viewer's job list (a few hundred jobs) and detail dialog in build/screenshots/, for a person
# to look at: English and Japanese, at 96 and 192 dpi, offscreen.
#   scripts/viewer_screenshots.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build
rows=${1:-300}
[ -x "$build/bin/viewer_screenshots" ] || scripts/setup.sh
mkdir -p "$build/screenshots"

for locale in en_US.UTF-8 ja_JP.UTF-8; do
    language=${locale%%_*}
    for dpi in 96 192; do
        root=$(mktemp -d)
        VR500_ROOT=$root LC_ALL=$locale QT_QPA_PLATFORM=offscreen QT_FONT_DPI=$dpi \
            "$build/bin/viewer_screenshots" "$build/screenshots" "${language}_${dpi}dpi" "$rows"
        rm -rf "$root"
    done
done
