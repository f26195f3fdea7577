#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated device on a pseudo-terminal and opens the
# configuration tool with that port named. Extra arguments go to qm27-sim (say --log or --pace).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run this from a desktop session (or under Xvfb with DISPLAY set)." >&2
    exit 1
fi

ensure_packages "${BUILD_PACKAGES[@]}"
build "$ROOT/build" -DBUILD_TESTING=OFF

LINK="$ROOT/build/qm27-sim.tty"
"$ROOT/build/sim/qm27-sim" --link "$LINK" "$@" &
SIM=$!
trap 'kill $SIM 2>/dev/null; wait $SIM 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "$LINK" ] && break; sleep 0.1; done

cd "$ROOT/build/src/ui"
./qm27-config --port "$LINK"
