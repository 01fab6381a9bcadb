#!/usr/bin/env bash
# As root: makes the fax users' group and the machine-wide places the programs share, and tightens places an older
# version left open to every account. Safe to run again. Run by scripts/setup.sh.
set -euo pipefail

group=vr500
etc=/etc/vr500
program_data=/var/lib/vr500/ProgramData
runtime=/dev/shm/vr500

getent group "$group" >/dev/null || groupadd --system "$group"

install -d -m 0755 "$etc"
# Which group the fax users are and which groups count as administrators: every account reads it.
if [ ! -e "$etc/access.json" ]; then
    printf '{\n   "users_group" : "%s",\n   "admin_groups" : [ "sudo", "wheel" ]\n}\n' "$group" > "$etc/access.json"
fi
chown root:root "$etc/access.json"
chmod 0644 "$etc/access.json"
# The notifier's settings hold the device password: the fax users' group alone reads them.
if [ -e "$etc/notifier.json" ]; then
    chown root:"$group" "$etc/notifier.json"
    chmod 0640 "$etc/notifier.json"
fi

install -d -m 0755 /var/lib/vr500
install -d -m 2770 -g "$group" "$program_data"
chgrp "$group" "$program_data"
chmod 2770 "$program_data"

# The history of every printer: its folders from below ProgramData down to image/, the database and its side files,
# and the kept images.
tighten_folder() { chgrp "$group" "$1" && chmod 2770 "$1"; }
if [ -d "$program_data/VORAN_DRV" ]; then
    find "$program_data/VORAN_DRV" -name FAXHistory.qdb -type f -print0 |
        while IFS= read -r -d '' database; do
            history=$(dirname "$database")
            folder=$history
            while [ "$folder" != "$program_data" ] && [ "$folder" != / ]; do
                tighten_folder "$folder"
                folder=$(dirname "$folder")
            done
            find "$history" -maxdepth 1 -type f -name 'FAXHistory.qdb*' -exec chgrp "$group" {} + -exec chmod 0660 {} +
            if [ -d "$history/image" ] && [ ! -L "$history/image" ]; then
                find "$history/image" -type d -exec chgrp "$group" {} + -exec chmod 2770 {} +
                find "$history/image" -type f -exec chgrp "$group" {} + -exec chmod 0660 {} +
            fi
        done
fi

# The help folders are the installer's: nobody but their owner may write them.
if [ -d "$program_data/VORAN_DRV" ]; then
    find "$program_data/VORAN_DRV" -mindepth 2 -maxdepth 2 \( -name _common -o -name history \) -type d -print0 |
        while IFS= read -r -d '' folder; do
            help=$folder/help
            [ "$(basename "$folder")" = _common ] && help=$folder/dlz/help
            [ -d "$help" ] || continue
            [ "$(basename "$folder")" = _common ] && chmod go-w "$folder" "$folder/dlz"
            chmod -R go-w "$help"
        done
fi

# Lock files live in objects/, closed to every other account; the folder above and trace/ stay open to all, so that
# any account can still make its own folder and register its trace.
install -d -m 1777 "$runtime"
chmod 1777 "$runtime"
install -d -m 3770 -g "$group" "$runtime/objects"
chgrp "$group" "$runtime/objects"
chmod 3770 "$runtime/objects"
# /dev/shm is emptied at every boot.
if [ -d /etc/tmpfiles.d ] || [ -d /usr/lib/tmpfiles.d ]; then
    install -d -m 0755 /etc/tmpfiles.d
    printf 'd %s 1777 root root -\nd %s/objects 3770 root %s -\n' "$runtime" "$runtime" "$group" \
        > /etc/tmpfiles.d/vr500.conf
fi
