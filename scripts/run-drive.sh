#!/usr/bin/env bash
# Builds the software drive and serves one drive until interrupted.
# The drive keeps its memory in $AZRO_DRIVE_HOME (default ~/.local/share/azro-drive); delete that folder for a factory-new drive.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target azro-drive-emulator

home=${AZRO_DRIVE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/azro-drive}
export AZRO_DRIVE_REGISTRY=${AZRO_DRIVE_REGISTRY:-${XDG_RUNTIME_DIR:-/tmp}/azro-drive-registry-$(id -u)}
mkdir -p "$home" "$AZRO_DRIVE_REGISTRY"
chmod 700 "$home" "$AZRO_DRIVE_REGISTRY"
echo "Drive registry: AZRO_DRIVE_REGISTRY=$AZRO_DRIVE_REGISTRY"
exec build/emulator/daemon/azro-drive-emulator \
  --drive drive0 --state "$home/drive0.state" --data-image "$home/drive0.img"
