#!/usr/bin/env bash
# Builds the software drive and serves one drive until interrupted.
set -euo pipefail
source "$(dirname "$0")/drive-home.sh" azro-drive-emulator

export AZRO_DRIVE_REGISTRY=${AZRO_DRIVE_REGISTRY:-${XDG_RUNTIME_DIR:-/tmp}/azro-drive-registry-$(id -u)}
echo "Drive registry: AZRO_DRIVE_REGISTRY=$AZRO_DRIVE_REGISTRY"
exec "$emulator" --registry "$AZRO_DRIVE_REGISTRY" "${drive_options[@]}"
