#!/usr/bin/env bash
# Builds the configuration tool and the software drive, plugs in the drive and runs the tool against it.
# The tool cannot initialise a drive yet: for a drive fresh from the factory this script asks for the pass phrase
# to set it up with (24 characters, as the tool takes it) and hands it to the drive through a pipe; it keeps it
# nowhere. The drive itself keeps only the keys derived from it.
set -euo pipefail
source "$(dirname "$0")/drive-home.sh" azro-drive-emulator azrocryptdriveqt

preset=()
if [ ! -e "$drive_home/drive0.state" ]; then
  read -rsp "Pass phrase for the new drive (24 characters): " pass_phrase; echo
  read -rsp "The same again: " again; echo
  if [ "$pass_phrase" != "$again" ] || [ ${#pass_phrase} -ne 24 ]; then
    echo "The two entries differ or do not hold 24 characters." >&2
    exit 1
  fi
  unset again
  preset=(--pass-phrase-file /dev/stdin)
fi

registry=$(mktemp -d)
if ((${#preset[@]})); then
  printf '%s' "$pass_phrase" | "$emulator" --registry "$registry" "${drive_options[@]}" "${preset[@]}" \
    > "$registry/.out" &
  unset pass_phrase
else
  "$emulator" --registry "$registry" "${drive_options[@]}" > "$registry/.out" < /dev/null &
fi
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$registry"' EXIT
for _ in $(seq 100); do
  grep -qx ready "$registry/.out" 2>/dev/null && break
  kill -0 "$daemon" 2>/dev/null || { echo "the software drive did not start" >&2; exit 1; }
  sleep 0.1
done
AZRO_DRIVE_REGISTRY=$registry build/app/azrocryptdriveqt
