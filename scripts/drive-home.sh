# Sourced by the run scripts: builds the given targets and names the software drive's files.
# The drive keeps its memory in $AZRO_DRIVE_HOME (default ~/.local/share/azro-drive); delete that folder for a
# drive fresh from the factory.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A sourcing script may add settings in configure_options.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${configure_options[@]+"${configure_options[@]}"} >/dev/null
cmake --build build --target "$@"

drive_home=${AZRO_DRIVE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/azro-drive}
mkdir -p "$drive_home"
chmod 700 "$drive_home"
drive_options=(--drive drive0 --state "$drive_home/drive0.state" --data-image "$drive_home/drive0.img")
emulator=build/emulator/daemon/azro-drive-emulator
