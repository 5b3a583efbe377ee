#!/usr/bin/env bash
# Builds the configuration tool and the software drive, plugs in the drive and runs the tool against it.
# The tool cannot initialise a drive yet, so a drive fresh from the factory is set up as initialised with the
# pass phrase kept in $AZRO_DRIVE_HOME/pass-phrase (made at random on the first run): type it in the tool.
set -euo pipefail
source "$(dirname "$0")/drive-home.sh" azro-drive-emulator azrocryptdriveqt

pass_phrase_file=$drive_home/pass-phrase
if [ ! -s "$pass_phrase_file" ]; then
  pass_phrase=
  while [ ${#pass_phrase} -lt 24 ]; do
    pass_phrase+=$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 256 /dev/urandom))
  done
  (umask 077 && printf '%s\n' "${pass_phrase:0:24}" > "$pass_phrase_file")
  unset pass_phrase
fi
echo "The drive's pass phrase is in $pass_phrase_file"

registry=$(mktemp -d)
"$emulator" --registry "$registry" "${drive_options[@]}" --pass-phrase-file "$pass_phrase_file" > "$registry/.out" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$registry"' EXIT
for _ in $(seq 100); do
  grep -qx ready "$registry/.out" 2>/dev/null && break
  kill -0 "$daemon" 2>/dev/null || { echo "the software drive did not start" >&2; exit 1; }
  sleep 0.1
done
AZRO_DRIVE_REGISTRY=$registry build/app/azrocryptdriveqt
