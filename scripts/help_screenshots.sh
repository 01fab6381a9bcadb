#!/usr/bin/env bash
# Shows the help topics of the built help archive in the help window under Xvfb and saves each screen as a PNG in
# build/screenshots/, for a person to look at: both topics in each language given by its locale, by default six
# languages of different scripts.
#   scripts/help_screenshots.sh [LOCALE...]      e.g. scripts/help_screenshots.sh el_GR.UTF-8 tr_TR.UTF-8
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build
[ -f "$build/vr500hlp.hlz" ] && [ -x "$build/bin/help_probe" ] || scripts/setup.sh

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The probe placed as the viewer is installed, with the help archive in the folder above it.
mkdir -p "$work/install/bin" "$work/root" "$build/screenshots"
install -m 0755 "$build/bin/help_probe" "$work/install/bin/vr500zkv"
cp "$build/vr500hlp.hlz" "$work/install/"
export VR500_ROOT=$work/root
"$build/bin/vr500printer" add "Fax" --driver "VR500 Fax" >/dev/null

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 800x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

failed=0
locales=("$@")
((${#locales[@]})) || locales=(en_US.UTF-8 de_DE.UTF-8 ru_RU.UTF-8 ja_JP.UTF-8 zh_CN.UTF-8 ko_KR.UTF-8)
for locale in "${locales[@]}"; do
    language=${locale%%.*}
    # The first topic once more at its last section, so the whole page is seen.
    for topic in IDH_FAXHISTORY_DLG IDH_FAXHISTORY_DLG#administrators IDH_SAVESETTINGS_DLG; do
        page=${topic%%#*}
        anchor=${topic#"$page"}
        out=$build/screenshots/help_${language}_${page}${anchor:+_${anchor#\#}}.png
        rm -f "$out"
        report=$(DISPLAY=$display QT_QPA_PLATFORM=xcb LC_ALL=$locale "$work/install/bin/vr500zkv" show Fax \
            "/qelmadoc/$page.htm$anchor" --png "$out" | grep -E "^(shown|title):" || true)
        echo "$report"
        if [[ $report == *"shown: 1"* && -f $out ]]; then
            echo "saved $out"
        else
            echo "help_screenshots.sh: no help shown for $locale" >&2
            failed=1
        fi
    done
done
exit "$failed"
