#!/usr/bin/env bash
# Builds the configuration tool and the software drive, plugs in the drive and runs the tool against it.
# On a desktop the tool opens its window over the drive kept in $AZRO_DRIVE_HOME: fresh from the factory the first
# time (the initialisation assistant), initialised afterwards (the pass-phrase dialog, then the management tool).
# Without a display the tool is toured instead: a new drive is initialised through the whole assistant, plugged in
# again and managed in a second run, and a picture of every page goes into a folder, which is printed.
set -euo pipefail

# The software drive needs no system component on the host: the tool is pointed at the one it carries, so that
# its check of the installed component passes without installing anything as root.
root=$(cd "$(dirname "$0")/.." && pwd)
configure_options=(-DAZRO_COMPONENT_INSTALL_DIR="$root/build/Resources/Velmo Component.pkg")

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  source "$root/scripts/drive-home.sh" azro-drive-emulator azrocryptdriveqt
  tour=
else
  source "$root/scripts/drive-home.sh" azro-drive-emulator azrocryptdriveqt app_tool_tour
  # A drive of its own, thrown away afterwards; its user swipes a little faster than a person.
  tour=$(mktemp -d)
  drive_options=(--drive drive0 --state "$tour/drive0.state" --data-image "$tour/drive0.img" --swipe-pace-ms 300)
fi

registry=$(mktemp -d)
daemon=
unplug() {
  [ -z "$daemon" ] && return 0
  kill "$daemon" 2>/dev/null || true
  wait "$daemon" 2>/dev/null || true
  daemon=
}
plug_in() {
  "$emulator" --registry "$registry" "${drive_options[@]}" > "$registry/.out" < /dev/null &
  daemon=$!
  for _ in $(seq 100); do
    grep -qx ready "$registry/.out" 2>/dev/null && return 0
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
  echo "the software drive did not start" >&2
  exit 1
}
trap 'unplug; rm -rf "$registry" ${tour:+"$tour"}' EXIT
export AZRO_DRIVE_REGISTRY=$registry

if [ -z "$tour" ]; then
  plug_in
  build/app/azrocryptdriveqt
  exit 0
fi

pictures=${AZRO_TOUR_PICTURES:-$root/build/tour}
rm -rf "$pictures"
mkdir -p "$pictures"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$tour}
echo "No display: touring the tool over a new software drive."
plug_in
build/app/app_tool_tour "$pictures" assistant
unplug
plug_in
build/app/app_tool_tour "$pictures" management
unplug
echo "Pictures of every page, in order: $pictures"
