#!/usr/bin/env bash
# Runs the main job on an embedded default: three fax jobs go through the tray notifier vr500zkn against a
# simulated fax device. One completes, one fails, one waits for an unreachable line and then completes. The
# balloons go to the desktop's notification service when there is one, else they are printed; the stored history
# is printed, and the history viewer vr500zkv opens on it: on the desktop when there is a display, else under Xvfb,
# where a picture of it is saved. Everything lives in demo-root/ below the working tree.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--on-bus" ]; then
    scripts/setup.sh
    if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true; then
        exec "$0" --on-bus desktop
    fi
    exec dbus-run-session -- "$0" --on-bus printed
fi
balloons=${2:-printed}

bin=$PWD/build/bin
export VR500_ROOT=$PWD/demo-root
rm -rf "$VR500_ROOT"
mkdir -p "$VR500_ROOT/etc" "$VR500_ROOT/demo"
work=$VR500_ROOT/demo
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# The fax users are the demo user's own group here; the user is an administrator too.
group=$(id -gn)
cat >"$VR500_ROOT/etc/access.json" <<JSON
{"users_group": "$group", "admin_groups": ["$group", "sudo", "wheel"]}
JSON
chmod 0644 "$VR500_ROOT/etc/access.json"

# The device account lives in the notifier's settings, which only the fax users read; time runs 100 times faster
# than on a real desk.
cat >"$VR500_ROOT/etc/notifier.json" <<'JSON'
{"ftp_user": "demo", "ftp_password": "demo-secret", "time_slice_ms": 10, "ftp_timeout_s": 5, "balloon_timeout_ms": 1500}
JSON
chmod 0640 "$VR500_ROOT/etc/notifier.json"

printer="Demo Fax"
"$bin/vr500printer" add "$printer" --driver "VR500 Fax Driver" --folder DemoFax

# What the device answers for each job: 0x70 sending, 0x00 completed, 0x01 communication error, 0x84 waiting
# for an unreachable line.
cat >"$work/device.json" <<'JSON'
{"D-1001": [{"status": 112}, {"status": 0, "pages": 2, "document": 101}],
 "D-1002": [{"status": 112}, {"status": 1, "pages": 1, "document": 102}],
 "D-1003": [{"status": 132}, {"status": 0, "pages": 5, "document": 103}]}
JSON
/usr/bin/python3 tests/fixtures/device_simulator.py --settings "$VR500_ROOT/etc/notifier.json" \
    --script "$work/device.json" --log "$work/transfers.log" --host 127.0.0.1 --port 0 >"$work/device.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/device.out" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/device.out")
echo "Fax device simulated on 127.0.0.1:$port"

if [ "$balloons" = printed ]; then
    /usr/bin/python3 tests/fixtures/notification_service.py --log "$work/balloons.log" --print --close-after 1000 \
        --ready-file "$work/balloons.ready" &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$work/balloons.ready" ] && break; sleep 0.1; done
    echo "No desktop notification service: balloons are printed here."
fi

job() { # trackid destination jobname
    cat <<JSON
{"version": "1.0", "command": "addjob", "printername": "$printer",
 "jobinfo": {"trackid": "$1", "sendtime": "$(date '+%Y/%m/%d %H:%M:%S')", "jobname": "$3", "userid": "demo",
             "windowslogonusername": "$(id -un)", "ipaddress": "127.0.0.1:$port", "coverletterprint": "off",
             "notification": "all",
             "destinations": [{"destination": "$2", "linetype": "g3", "to_contact": "Front desk",
                               "to_company": "Example Trading"}]}}
JSON
}

echo "Sending D-1001 (completes), D-1002 (fails) and D-1003 (waits for the line, then completes)"
"$bin/vr500zkn" "$(job D-1001 0311112222 quote.pdf)" &
first=$!
pids+=($first)
sleep 0.5
job D-1002 0322223333 invoice.pdf >"$work/D-1002.json"
"$bin/vr500zkn" -f "$work/D-1002.json" # forwards to the running notifier and ends
"$bin/vr500zkn" "$(job D-1003 0333334444 contract.pdf)"
wait "$first"
echo "The notifier has ended: nothing is left to watch or show."

echo
echo "Stored history of \"$printer\":"
database=$(find "$VR500_ROOT/ProgramData" -name FAXHistory.qdb | head -n 1)
sqlite3 -header -column "$database" \
    "SELECT j.trackid, j.sendtime, j.jobname, d.destination, j.status, j.statusdetail, j.pagenumber AS pages,
            j.documentnumber AS document FROM jobHistory j LEFT JOIN Destination d ON d.trackid = j.trackid
     ORDER BY j.trackid;"

viewer_document="{\"version\": \"1.0\", \"printername\": \"$printer\"}"
echo
if [ -n "${DISPLAY:-}" ]; then
    echo "Opening the history viewer on \"$printer\"; close its window to end the demo."
    "$bin/vr500zkv" "$viewer_document"
    exit 0
fi

# No display: the viewer in a virtual X server, photographed once it shows the list.
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/runtime" && chmod 0700 "$work/runtime"
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime "$bin/vr500zkv" "$viewer_document" &
viewer=$!
pids+=($viewer)
window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)
sleep 1 # the posted refresh fills the list
picture=$VR500_ROOT/viewer.png
DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime "$bin/x_screenshot" "$picture" "$window"
echo "No display: the history viewer ran under Xvfb. Its window: $picture"
