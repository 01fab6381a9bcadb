#!/usr/bin/env bash
# Saves pictures of the viewer's windows in build/screenshots/, for a person to look at, at 96 and 192 dpi. The job
# list and the detail dialog offscreen in English and Japanese; then the real programs under Xvfb in English, German,
# French, Russian and Japanese: the main window over 6 and over 10 000 jobs (and, over 6, its Log menu, the settings
# dialog, the detail dialog, the delete question and the export's folder picker) of vr500zkv, and vr500zkw on a
# three-page fax TIFF and on one whose second page cannot be read.
#   scripts/viewer_screenshots.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build
rows=${1:-300}
[ -x "$build/bin/viewer_screenshots" ] && [ -x "$build/bin/vr500zkv" ] || scripts/setup.sh
shots=$build/screenshots
mkdir -p "$shots"

for locale in en_US.UTF-8 ja_JP.UTF-8; do
    language=${locale%%_*}
    for dpi in 96 192; do
        root=$(mktemp -d)
        VR500_ROOT=$root LC_ALL=$locale QT_QPA_PLATFORM=offscreen QT_FONT_DPI=$dpi \
            "$build/bin/viewer_screenshots" "$shots" "${language}_${dpi}dpi" "$rows"
        rm -rf "$root"
    done
done

work=$(mktemp -d)
xvfb_pid=
viewer_pid=
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 2200x1500x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
# Qt's own settings (the folder picker keeps its columns there) stay out of the user's configuration.
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY

shot() { # window-id file
    sleep 0.5 # the window's last paint
    "$build/bin/x_screenshot" "$2" "$1"
    echo "saved $2"
}
window_named() { # title: the id of the newest window showing it
    xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1
}
open_log() { # main-window-id dpi: the menu bar's first drop-down, by a click on it
    xdotool mousemove --window "$1" $((16 * $2 / 96)) $((9 * $2 / 96)) click 1
    sleep 0.3
}
new_window() { # pid known-id: a shown window of the process other than the known one (titles in any language)
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            [ "$id" != "$2" ] && { echo "$id"; return; }
        done
        sleep 0.1
    done
    echo "no new window of process $1" >&2
    return 1
}

for locale in en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 ru_RU.UTF-8 ja_JP.UTF-8; do
    language=${locale%%_*}
    for jobs in 6 10000; do
        export VR500_ROOT=$work/root-$language-$jobs
        mkdir -p "$VR500_ROOT"
        LC_ALL=$locale "$build/bin/viewer_screenshots" --fill "$jobs"
        for dpi in 96 192; do
            name=${language}_${dpi}dpi
            export QT_FONT_DPI=$dpi
            LC_ALL=$locale "$build/bin/vr500zkv" '{"version": "1.0", "printername": "Office Fax"}' &
            viewer_pid=$!
            main=$(window_named Corvane)
            shot "$main" "$shots/main_${name}_${jobs}jobs.png"
            if [ "$jobs" = 6 ]; then
                # The Log menu, clicked (its mnemonic differs between languages).
                open_log "$main" "$dpi"
                shot "$main" "$shots/main_${name}_log.png"
                # Its first item, the settings dialog.
                xdotool key Down Return
                dialog=$(new_window "$viewer_pid" "$main")
                shot "$dialog" "$shots/settings_$name.png"
                xdotool key Escape
                # The first row's detail dialog.
                xdotool windowfocus --sync "$main" key Down Return
                dialog=$(new_window "$viewer_pid" "$main")
                shot "$dialog" "$shots/detail_real_$name.png"
                xdotool key Escape
                # Qt's own texts: the delete question (its second item) and the export's folder picker (its third).
                open_log "$main" "$dpi"
                xdotool key Down Down Return
                dialog=$(new_window "$viewer_pid" "$main")
                shot "$dialog" "$shots/delete_question_$name.png"
                xdotool key Escape
                open_log "$main" "$dpi"
                xdotool key Down Down Down Return
                dialog=$(new_window "$viewer_pid" "$main")
                shot "$dialog" "$shots/folder_picker_$name.png"
                xdotool key Escape
            fi
            kill "$viewer_pid"
            wait "$viewer_pid" 2>/dev/null || true
            viewer_pid=
        done
    done
done
unset QT_FONT_DPI

"$build/bin/make_tiff" "$work/fax.tif" 3
for locale in en_US.UTF-8 ja_JP.UTF-8; do
    language=${locale%%_*}
    for dpi in 96 192; do
        name=${language}_${dpi}dpi
        LC_ALL=$locale QT_FONT_DPI=$dpi "$build/bin/vr500zkw" "$work/fax.tif" readonly &
        viewer_pid=$!
        preview=$(new_window "$viewer_pid" none)
        shot "$preview" "$shots/preview_${name}_fit.png"
        # The next page (the focus starts on Next, Previous being disabled), then 50 % in the zoom box.
        xdotool windowfocus --sync "$preview" key space
        shot "$preview" "$shots/preview_${name}_page2.png"
        xdotool key Tab Down Down Down
        shot "$preview" "$shots/preview_${name}_page2_50.png"
        kill "$viewer_pid"
        wait "$viewer_pid" 2>/dev/null || true
        viewer_pid=
    done
done

# A fax whose second page cannot be read: page 1 as it is, page 2 grey, page 3 after it.
"$build/bin/make_tiff" "$work/damaged.tif" 3 2:bits=10825
LC_ALL=en_US.UTF-8 QT_FONT_DPI=96 "$build/bin/vr500zkw" "$work/damaged.tif" readonly &
viewer_pid=$!
preview=$(new_window "$viewer_pid" none)
shot "$preview" "$shots/preview_damaged_page1.png"
xdotool windowfocus --sync "$preview" key space
shot "$preview" "$shots/preview_damaged_page2_grey.png"
xdotool key space
shot "$preview" "$shots/preview_damaged_page3.png"
kill "$viewer_pid"
wait "$viewer_pid" 2>/dev/null || true
viewer_pid=
