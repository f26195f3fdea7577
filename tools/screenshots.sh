#!/usr/bin/env bash
# Takes the README's pictures of the status line and the traffic log: qm27-config against qm27-sim on a
# virtual display, clicked as a user would. Writes docs/status-ok.png, docs/status-failure.png and
# docs/traffic-log.png. Needs no desktop; installs what is missing. SHOT_BUILD names a build tree to use
# as it is (say build-test) instead of building build/.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

SHOT_PACKAGES=(xvfb imagemagick xdotool)
ensure_packages "${BUILD_PACKAGES[@]}" "${SHOT_PACKAGES[@]}"
if [ -n "${SHOT_BUILD:-}" ]; then
    BUILD=$ROOT/$SHOT_BUILD
else
    BUILD=$ROOT/build
    build "$BUILD" -DBUILD_TESTING=OFF
fi

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

export DISPLAY=${SHOT_DISPLAY:-:99}
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Every third reply of this device comes after a stray byte: the log shows a bad check too.
"$BUILD/sim/qm27-sim" --link "$WORK/qm27.tty" --noise >/dev/null &
PIDS+=($!)
for _ in $(seq 50); do [ -e "$WORK/qm27.tty" ] && break; sleep 0.1; done

cd "$WORK"
"$BUILD/src/ui/qm27-config" --port "$WORK/qm27.tty" --log "$WORK/exchanges.csv" >/dev/null 2>&1 &
PIDS+=($!)
MAIN=""
for _ in $(seq 100); do
    MAIN=$(xdotool search --onlyvisible --name 'QM27设置系统' 2>/dev/null | head -1 || true)
    [ -n "$MAIN" ] && break
    sleep 0.1
done
[ -n "$MAIN" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5

# click X Y: a left click at window pixel (X, Y); the menu bar is 22 pixels high, the client area below.
click() {
    xdotool mousemove --window "$MAIN" "$1" "$2" click 1
    sleep 0.5
}
# The bottom of the main window: the monitor and the status line under it.
shoot_status() {
    import -window "$MAIN" "$WORK/main.png"
    convert "$WORK/main.png" -gravity south -crop 676x140+0+0 +repage "$1"
}

click 75 131                       # "打开"
click 212 208                      # "读取通信地址": success
shoot_status "$ROOT/docs/status-ok.png"
click 212 208                      # success
click 212 208                      # the third reply: a stray byte before it, a bad check
click 56 205                       # "设备地址": no device answers 9
xdotool key ctrl+a type 9
click 212 208                      # no reply
shoot_status "$ROOT/docs/status-failure.png"
click 72 11                        # "通信记录"
LOG=$(xdotool search --onlyvisible --name '^通信记录$' | head -1)
sleep 0.5
import -window "$LOG" "$ROOT/docs/traffic-log.png"
echo "docs/status-ok.png docs/status-failure.png docs/traffic-log.png"
