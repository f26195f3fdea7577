#!/usr/bin/env bash
# The portable Windows build: cross-compiles Qt's base for Windows once into a cache outside the checkout,
# then the programs and tests with MinGW-w64, and zips them into dist/. --test also runs the tests and the
# programs under Wine. Only Debian packages are fetched (Qt's source is Debian's qt6-base source package).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

TEST=0
QT_ONLY=0
for arg in "$@"; do
    case $arg in
        --test) TEST=1 ;;
        --qt-only) QT_ONLY=1 ;;
        *) echo "usage: $0 [--test] [--qt-only]" >&2; exit 2 ;;
    esac
done

START=$(date +%s)
TRIPLE=x86_64-w64-mingw32
WIN_PACKAGES=(g++-mingw-w64-x86-64-posix dpkg-dev cmake ninja-build ccache qt6-base-dev qt6-base-dev-tools
              qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
              zip)
TEST_PACKAGES=(wine wine64 xvfb imagemagick xauth xdotool locales)
# Everything of the Windows build that is not the checkout's lives here, shared by every checkout.
CACHE_ROOT=${QM27_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qm27-win}

# Other builds on this machine share its cores: the long compiles run at the lowest priority.
NICE=(nice -n 19)

wait_for_dpkg() {
    while fuser /var/lib/dpkg/lock-frontend >/dev/null 2>&1; do sleep 10; done
}

packages=("${WIN_PACKAGES[@]}")
[ "$TEST" = 1 ] && packages+=("${TEST_PACKAGES[@]}")
wait_for_dpkg
ensure_packages "${packages[@]}"

# --- Qt for Windows --------------------------------------------------------------------------------
# The host's Qt tools (moc, rcc, uic) generate code for the cross build, so Qt's source is the version
# the host has.
QT_DEB_VERSION=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
QT_VERSION=${QT_DEB_VERSION%%+*}
MINGW_GCC=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)

# The toolchain and the configure options are the recipe: the cache folder is named by its hash, so a
# change of either (or of the source or compiler version) builds a new Qt beside the old one.
qt_toolchain() {
    cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $TRIPLE-gcc-posix)
set(CMAKE_CXX_COMPILER $TRIPLE-g++-posix)
set(CMAKE_RC_COMPILER $TRIPLE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}
# SQL, OpenGL, D-Bus, printing, TLS and ICU are not used by the programs. Every third-party library is
# Qt's bundled copy (the MinGW sysroot has none of them). Debian's source leaves out wintab.h (tablet
# events); without OpenGL the platform plugin needs dynamicgl off; the Schannel TLS plugin builds even
# with SSL off.
QT_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_ssl=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_sqlite=OFF
    -DFEATURE_system_textmarkdownreader=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_schannel=OFF
)
QT_RECIPE_HASH=$( { echo "qt6-base $QT_DEB_VERSION"; echo "mingw $MINGW_GCC"; qt_toolchain;
                    printf '%s\n' "${QT_OPTIONS[@]}"; } | sha256sum | cut -c1-12)
QT_CACHE="$CACHE_ROOT/qt-$QT_VERSION-$QT_RECIPE_HASH"
QT_PREFIX="$QT_CACHE/install"
QT_LOG="$QT_CACHE/build.log"

# Debian's source package, fetched with apt through a private list of deb-src entries so that the
# system's apt sources stay as they are.
fetch_qt_source() {
    local apt="$CACHE_ROOT/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    : >"$apt/sources.list"
    # The same Debian archives and suites as the system's own entries (deb822 or one-line format).
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { t = u = s = c = ""
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^Types:/) t = $i; else if ($i ~ /^URIs:/) u = $i
                   else if ($i ~ /^Suites:/) s = $i; else if ($i ~ /^Components:/) c = $i }
               if (t ~ /deb/ && u ~ /debian\.org/) {
                   sub(/^URIs: */, "", u); sub(/^Suites: */, "", s); sub(/^Components: */, "", c)
                   n = split(s, a, " ")
                   for (j = 1; j <= n; j++)
                       print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " u " " a[j] " " c } }' \
            "$f" >>"$apt/sources.list"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        grep -E '^deb .*debian\.org' "$f" | sed 's/^deb /deb-src /' >>"$apt/sources.list" || true
    done
    sort -u -o "$apt/sources.list" "$apt/sources.list"
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${opts[@]}" update -qq
    rm -rf "$QT_CACHE/src.tmp"
    mkdir -p "$QT_CACHE/src.tmp"
    (cd "$QT_CACHE/src.tmp" && apt-get "${opts[@]}" source -qq "qt6-base=$QT_DEB_VERSION")
    mv "$QT_CACHE"/src.tmp/qt6-base-*/ "$QT_CACHE/src"
    rm -rf "$QT_CACHE/src.tmp"
}

build_qt() {
    mkdir -p "$QT_CACHE"
    qt_toolchain >"$QT_CACHE/toolchain.cmake"
    [ -d "$QT_CACHE/src" ] || fetch_qt_source
    if [ ! -f "$QT_CACHE/build/build.ninja" ]; then
        cmake -S "$QT_CACHE/src" -B "$QT_CACHE/build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$QT_CACHE/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
            "${QT_OPTIONS[@]}"
    fi
    # ninja resumes where an interrupted build stopped.
    "${NICE[@]}" cmake --build "$QT_CACHE/build" -j "$JOBS"
    cmake --install "$QT_CACHE/build" >/dev/null
    touch "$QT_PREFIX/.complete"
}

if [ ! -f "$QT_PREFIX/.complete" ]; then
    echo "Building Qt $QT_VERSION for Windows into $QT_CACHE (once; about 40 minutes on two cores)"
    mkdir -p "$QT_CACHE"
    if ! build_qt >>"$QT_LOG" 2>&1; then
        tail -30 "$QT_LOG"
        echo "Qt's build failed; its log is $QT_LOG" >&2
        exit 1
    fi
fi
echo "Qt for Windows: $QT_PREFIX"
[ "$QT_ONLY" = 1 ] && exit 0

# --- The programs and tests for Windows -----------------------------------------------------------
BUILD="$ROOT/build-win"
MINGW_RUNTIME_DIRS=(/usr/lib/gcc/$TRIPLE/12-posix /usr/$TRIPLE/lib)
if [ ! -f "$BUILD/build.ninja" ]; then
    mkdir -p "$BUILD"
    # Tests are run by ctest through Wine (the emulator), one Windows program each.
    "$QT_PREFIX/bin/qt-cmake" -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; exit 1; }
fi
"${NICE[@]}" cmake --build "$BUILD" -j "$JOBS"

# --- The zip ----------------------------------------------------------------------------------------
VERSION=$(sed -n 's/^project(qm27-config VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NAME="qm27-config-$VERSION-win64"
STAGE="$BUILD/dist/$NAME"
rm -rf "$BUILD/dist"
mkdir -p "$STAGE/platforms" "$STAGE/styles" "$STAGE/licenses"
cp "$BUILD/qm27-config.exe" "$BUILD/qm27ctl.exe" "$BUILD/qm27-sim.exe" "$STAGE/"
# The platform plugin draws the windows; the Vista style makes them look like the system's own.
cp "$QT_PREFIX/plugins/platforms/qwindows.dll" "$STAGE/platforms/"
cp "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$STAGE/styles/"

# Every DLL the programs and plugins load that is not part of Windows: Qt's and the MinGW runtime's,
# followed from each file's import table.
dll_dirs=("$QT_PREFIX/bin" "${MINGW_RUNTIME_DIRS[@]}")
pending=("$STAGE"/*.exe "$STAGE"/platforms/*.dll "$STAGE"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ -f "$STAGE/$dll" ] && continue
        for dir in "${dll_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$STAGE/"
                pending+=("$STAGE/$dll")
                break
            fi
        done
    done < <($TRIPLE-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
$TRIPLE-strip --strip-unneeded "$STAGE"/*.exe "$STAGE"/*.dll "$STAGE"/platforms/*.dll "$STAGE"/styles/*.dll

# The readme in UTF-8 with a byte order mark and CR LF: Notepad of every Windows version reads it so.
{ printf '\xEF\xBB\xBF'; sed "s/@VERSION@/$VERSION/g; s/\$/\r/" "$ROOT/packaging/windows/说明.txt"; } \
    >"$STAGE/说明.txt"
if [ -f "$ROOT/LICENSE" ]; then
    sed 's/$/\r/' "$ROOT/LICENSE" >"$STAGE/licenses/qm27-config-LICENSE.txt"
else
    sed 's/$/\r/' "$ROOT/packaging/windows/qm27-config-LICENSE.txt" >"$STAGE/licenses/qm27-config-LICENSE.txt"
fi
for text in LGPL-3.0-only GPL-3.0-only; do
    sed 's/$/\r/' "$QT_CACHE/src/LICENSES/$text.txt" >"$STAGE/licenses/Qt-$text.txt"
done
# Debian's record of every copyright and licence in Qt's source, the bundled libraries' included.
sed 's/$/\r/' "$QT_CACHE/src/debian/copyright" >"$STAGE/licenses/Qt-copyright.txt"
sed "s/@QT_DEB_VERSION@/$QT_DEB_VERSION/g; s/@QT_VERSION@/$QT_VERSION/g; s/\$/\r/" \
    "$ROOT/packaging/windows/QT-SOURCE.txt" >"$STAGE/licenses/QT-SOURCE.txt"
sed 's/$/\r/' /usr/share/doc/gcc-mingw-w64-base/copyright >"$STAGE/licenses/MinGW-GCC-runtime-copyright.txt"
sed 's/$/\r/' /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$STAGE/licenses/MinGW-w64-copyright.txt"

mkdir -p "$ROOT/dist"
ZIP="$ROOT/dist/$NAME.zip"
rm -f "$ZIP"
# Stored times are the last commit's, so one commit zips to the same bytes.
STAMP=$(git -C "$ROOT" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || date +%Y%m%d%H%M.%S)
find "$BUILD/dist" -exec touch -h -t "$STAMP" {} +
(cd "$BUILD/dist" && find "$NAME" -print | LC_ALL=C sort | zip -q -X -@ "$ZIP")
echo "Built ${ZIP#"$ROOT"/} ($(du -k "$ZIP" | cut -f1) KiB)"

if [ "$TEST" != 1 ]; then
    echo "tools/windows.sh took $(($(date +%s) - START)) s"
    exit 0
fi

# --- Under Wine ---------------------------------------------------------------------------------------
# The Linux qm27-sim serves the Windows programs on a pseudo-terminal that the Wine prefix maps as COM5,
# and the Linux qm27ctl reads what the Windows one must read too.
ensure_packages "${BUILD_PACKAGES[@]}"
NATIVE="$ROOT/build-test"
if [ ! -f "$NATIVE/build.ninja" ]; then
    cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBUILD_TESTING=ON >/dev/null
fi
"${NICE[@]}" cmake --build "$NATIVE" -j "$JOBS" --target qm27-sim qm27ctl

WORK="$BUILD/wine-test"
rm -rf "$WORK"
mkdir -p "$WORK"
# A prefix of our own, made once per build folder. Mono and Gecko stay out: Wine would offer to download
# them.
export WINEPREFIX="$BUILD/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
SIM_PID=
XVFB_PID=
APP_PID=
cleanup() {
    for pid in $APP_PID $SIM_PID; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k >/dev/null 2>&1 || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -f "$WINEPREFIX/dosdevices/com5"
}
trap cleanup EXIT

# A display of our own for the windows, on the first free number. Set before Wine starts: Wine's desktop
# process, started with the first program, keeps the display it was started with.
for n in $(seq 99 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936, as on a Chinese Windows. The
# locale is compiled into the cache rather than into the system's locales.
WINE_LANG=zh_CN.UTF-8
export LOCPATH="$CACHE_ROOT/locale"
[ -d "$LOCPATH/$WINE_LANG" ] || { mkdir -p "$LOCPATH" && localedef -i zh_CN -f UTF-8 "$LOCPATH/$WINE_LANG"; }
# An English Windows, for the English interface.
ENGLISH_LANG=en_US.UTF-8
[ -d "$LOCPATH/$ENGLISH_LANG" ] || localedef -i en_US -f UTF-8 "$LOCPATH/$ENGLISH_LANG"
wine_run() { LANG=$WINE_LANG LC_ALL= wine "$@"; }
# Wine hands no QT_* variable of the Linux side to Windows programs; WINEQT_* arrive as QT_*.
export WINEQT_QPA_PLATFORM=offscreen
# The server is started first, on its own, so that its output on leaving goes nowhere.
mkdir -p "$WINEPREFIX"
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p >/dev/null 2>&1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    LANG=$WINE_LANG wineboot -i >/dev/null 2>&1
fi
# "宋体" as a Chinese Windows has it (one of this machine's CJK fonts under that name); "楷体_GB2312" stays
# missing, as on Windows 7 and later.
wine_run reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 宋体 /d 'Noto Serif CJK SC' /f >/dev/null


# start_sim NAME OPTION...: qm27-sim in the background, its first line of output in $WORK/NAME.out.
start_sim() {
    local name=$1; shift
    [ -n "$SIM_PID" ] && { kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; }
    "$NATIVE/sim/qm27-sim" --log "$@" >"$WORK/$name.out" 2>"$WORK/$name.log" &
    SIM_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/$name.out" ] && return 0; sleep 0.05; done
    echo "qm27-sim did not start" >&2
    exit 1
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }
step() { echo "== $*"; }

# 1. The unit tests, with Qt and the MinGW runtime from where they were built.
step "unit tests under Wine"
start_sim unit --link "$WINEPREFIX/dosdevices/com5"
(
    export WINEPATH="$(winpath "$QT_PREFIX/bin");$(winpath "${MINGW_RUNTIME_DIRS[0]}");$(winpath "${MINGW_RUNTIME_DIRS[1]}")"
    export WINEQT_PLUGIN_PATH=$(winpath "$QT_PREFIX/plugins") QM27_TEST_COM=COM5 LANG=$WINE_LANG LC_ALL=
    # QtTest writes to the debugger's channel when no console is attached, unless told otherwise.
    export WINEQT_FORCE_STDERR_LOGGING=1
    # The offscreen platform reads its fonts from one folder: the CJK and Latin faces the Linux tests
    # find through fontconfig.
    mkdir -p "$WORK/fonts"
    ln -sf /usr/share/fonts/opentype/noto/*CJK*.ttc /usr/share/fonts/truetype/arphic/*.ttc \
        /usr/share/fonts/truetype/dejavu/*.ttf "$WORK/fonts/"
    export WINEQT_QPA_FONTDIR=$(winpath "$WORK/fonts")
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
)
unset WINEQT_QPA_PLATFORM

# From here on the programs run from a copy of the zip's folder, with nothing of the build on their path.
APP="$WORK/app"
cp -r "$STAGE" "$APP"

# 2. qm27ctl.exe reads the profile the Linux qm27ctl reads, on COM5 and over TCP; the profile's source
# line (port and time) differs by nature.
profile_of() { tr -d '\r' | grep -v '"source":'; }
step "qm27ctl.exe --port COM5 read"
start_sim com5 --address 7 --link "$WINEPREFIX/dosdevices/com5"
"$NATIVE/src/cli/qm27ctl" --port "$WINEPREFIX/dosdevices/com5" read | profile_of >"$WORK/linux.profile"
(cd "$APP" && wine_run ./qm27ctl.exe --port COM5 read) | profile_of >"$WORK/com5.profile"
diff -u "$WORK/linux.profile" "$WORK/com5.profile"
grep -q '"address": 7' "$WORK/com5.profile"

step "qm27ctl.exe --port tcp://... read"
start_sim tcp --address 7 --no-pty --tcp 0
TCP_PORT=$(sed -n 's/^tcp .*:\([0-9]*\)$/\1/p' "$WORK/tcp.out")
(cd "$APP" && wine_run ./qm27ctl.exe --port "tcp://127.0.0.1:$TCP_PORT" read) | profile_of >"$WORK/tcp.profile"
diff -u "$WORK/linux.profile" "$WORK/tcp.profile"

step "qm27-sim.exe --tcp and qm27ctl.exe"
kill "$SIM_PID"; wait "$SIM_PID" 2>/dev/null || true; SIM_PID=
(cd "$APP" && exec env LANG=$WINE_LANG wine ./qm27-sim.exe --tcp 0 --address 7 >"$WORK/winsim.out" 2>&1) &
SIM_PID=$!
for _ in $(seq 200); do grep -q '^tcp ' "$WORK/winsim.out" 2>/dev/null && break; sleep 0.05; done
WIN_TCP_PORT=$(tr -d '\r' <"$WORK/winsim.out" | sed -n 's/^tcp .*:\([0-9]*\)$/\1/p')
(cd "$APP" && wine_run ./qm27ctl.exe --port "tcp://127.0.0.1:$WIN_TCP_PORT" read) | profile_of >"$WORK/winsim.profile"
diff -u "$WORK/linux.profile" "$WORK/winsim.profile"
# Ctrl+C (Wine turns SIGINT into the console's Ctrl+C) ends it as an ordinary exit.
kill -INT "$SIM_PID"
for _ in $(seq 100); do kill -0 "$SIM_PID" 2>/dev/null || break; sleep 0.1; done
status=0; wait "$SIM_PID" || status=$?; SIM_PID=
[ "$status" = 0 ] || { echo "qm27-sim.exe did not end cleanly on Ctrl+C ($status)" >&2; exit 1; }

step "qm27ctl.exe --port COM5 write, Ctrl+C"
# A profile that differs from the device's everywhere, written at the line's own pace: Ctrl+C stops the
# write after the request in flight, reports and exits with 128 + SIGINT, as SIGINT does on Linux.
sed 's/100\.0/90.0/g; s/20\.0/25.0/g' "$WORK/com5.profile" >"$WORK/other.profile"
start_sim write --pace --link "$WINEPREFIX/dosdevices/com5"
(cd "$APP" && exec env LANG=$WINE_LANG wine ./qm27ctl.exe --port COM5 write "$(winpath "$WORK/other.profile")" \
    >/dev/null 2>"$WORK/write.err") &
CTL_PID=$!
for _ in $(seq 100); do grep -Eq ' rx 00 (06|10) ' "$WORK/write.log" && break; sleep 0.1; done
kill -INT "$CTL_PID"
status=0; wait "$CTL_PID" || status=$?
[ "$status" = 130 ] && grep -aq '收到信号 2' "$WORK/write.err" || {
    cat "$WORK/write.err" >&2
    echo "qm27ctl.exe write did not stop on Ctrl+C as on SIGINT ($status)" >&2
    exit 1
}

# 3. The window: started with --port NAME --open, its "读取通信地址" button clicked with the mouse, the
# device's address 7 in the box beside it (the box starts with 1) and the exchange in its --log file;
# Configure.txt beside it holds text in code page 936, which its rewrites keep byte for byte. Logging
# off ends it: Wine sends the session-end messages to every window, as Windows does.
cp936_file() {
    printf '%s\t\xce\xc2\xca\xaa\xb6\xc8\t\x81\t\r\n\xb4\xae\xbf\xda\t\t\t\r\n' "$1"
    printf '"\xb7\xfe\xce\xf1\xc6\xf7.example",6023\t\t\t\r\n'
    for _ in $(seq 14); do printf '\t\t\t\r\n'; done
    printf '\r\n'
}
# start_window OPTION...: qm27-config.exe from the zip's folder, its window's id in $WINDOW.
start_window() {
    (cd "$APP" && exec env LANG=${WINDOW_LANG:-$WINE_LANG} wine ./qm27-config.exe "$@") &
    APP_PID=$!
    # Wine kills it at the session's end (below); the shell need not say so.
    disown "$APP_PID"
    WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name 'QM27' | head -1)
    [ -n "$WINDOW" ] || { echo "qm27-config.exe showed no window" >&2; exit 1; }
    # Windows makes a program's new window the active one; on a display without a window manager the
    # input focus has to be given to it.
    xdotool windowfocus --sync "$WINDOW"
}
end_session() {
    wine_run wineboot --end-session >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$APP_PID" 2>/dev/null; then
        echo "qm27-config.exe did not end with the session" >&2
        exit 1
    fi
    # Like Windows, Wine ends the process once it has answered the session's end, so its exit status
    # tells nothing; what it left behind does.
    APP_PID=
}
same_file() {
    cmp "$1" "$2" || { echo "Configure.txt is not as expected, byte for byte" >&2; exit 1; }
}
# Clicks "读取通信地址" until the window's --log file (in $WORK/window.csv) holds its exchange. The
# button's middle is 212 x 184 pixels into the client area, which starts below the menu bar; a click that
# comes before the port is open is repeated.
press_read_address() {
    for _ in $(seq 5); do
        xdotool mousemove --window "$WINDOW" 212 206 click 1
        for _ in $(seq 30); do grep -q ',3,1,1,' "$WORK/window.csv" 2>/dev/null && return 0; sleep 0.1; done
    done
}
window_check() {
    local port=$1 shot=$2
    cp936_file COM3 >"$APP/Configure.txt"
    rm -f "$WORK/window.csv"
    start_window --port "$port" --open --log "$(winpath "$WORK/window.csv")"
    press_read_address
    sleep 1
    import -display "$DISPLAY" -window "$WINDOW" "$shot"
    grep ',3,1,1,' "$WORK/window.csv" | grep -q '00 03 02 00 07 .*,ok,' || {
        cat "$WORK/window.csv" >&2
        echo "the click's read of the address is not in the window's log" >&2
        exit 1
    }
    end_session
    # The port box stores its name when the port opens with the focus in it. Here the port opens as the
    # window appears, and whether that comes before the window is made active is up to Wine and the X
    # server: the port cell holds the old name or the new one, and every other byte is as it was.
    cmp -s <(cp936_file COM3) "$APP/Configure.txt" || same_file <(cp936_file "$port") "$APP/Configure.txt"
}
step "qm27-config.exe --port COM5 --open, a button clicked, the session ended"
start_sim window --address 7 --link "$WINEPREFIX/dosdevices/com5"
window_check COM5 "$WORK/qm27-config-com5.png"
step "qm27-config.exe --port tcp://... --open, a button clicked, the session ended"
start_sim window-tcp --address 7 --no-pty --tcp 0
TCP_PORT=$(sed -n 's/^tcp .*:\([0-9]*\)$/\1/p' "$WORK/window-tcp.out")
window_check "tcp://127.0.0.1:$TCP_PORT" "$WORK/qm27-config-tcp.png"

# 4. A name typed into the port box is stored when the focus leaves it; ending the session takes the
# focus as closing the window does, so the name is saved on the way out.
step "qm27-config.exe --port COM6, the session ended with the name still in the port box"
cp936_file COM3 >"$APP/Configure.txt"
start_window --port COM6
sleep 1
end_session
same_file <(cp936_file COM6) "$APP/Configure.txt"

# 5. The device goes away while the port is open (an adapter pulled out): the window says so once and
# closes the port, and the session's end still ends the program.
step "qm27-config.exe --port COM5 --open, the device gone"
start_sim gone --link "$WINEPREFIX/dosdevices/com5"
rm -f "$WORK/window.csv"
WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES="qm27.link.debug=true" \
    start_window --port COM5 --open --log "$(winpath "$WORK/window.csv")" 2>"$WORK/gone.log"
press_read_address
kill "$SIM_PID"; wait "$SIM_PID" 2>/dev/null || true; SIM_PID=
for _ in $(seq 100); do grep -aq 'serial port lost' "$WORK/gone.log" && break; sleep 0.1; done
grep -aq 'serial port lost' "$WORK/gone.log" || { echo "the loss of the port was not noticed" >&2; exit 1; }
end_session

# 6. English: Windows' interface language chooses it, --lang wins over it; the window's title and status
# line in English after a click, its --log file the same as in Chinese.
step "English: qm27ctl.exe and qm27-config.exe under an English Windows, and --lang"
english_run() { LANG=$ENGLISH_LANG LC_ALL= wine "$@"; }
(cd "$APP" && english_run ./qm27ctl.exe --help) | tr -d '\r' >"$WORK/help-en.txt"
(cd "$APP" && wine_run ./qm27ctl.exe --lang en --help) | tr -d '\r' >"$WORK/help-lang-en.txt"
(cd "$APP" && english_run ./qm27ctl.exe --lang zh --help) | tr -d '\r' >"$WORK/help-lang-zh.txt"
grep -q '^Usage: qm27ctl' "$WORK/help-en.txt" && cmp -s "$WORK/help-en.txt" "$WORK/help-lang-en.txt" &&
    grep -q '^用法：qm27ctl' "$WORK/help-lang-zh.txt" || {
    head -2 "$WORK/help-en.txt" "$WORK/help-lang-en.txt" "$WORK/help-lang-zh.txt" >&2
    echo "qm27ctl.exe does not follow the interface language or --lang" >&2
    exit 1
}
start_sim english --address 7 --link "$WINEPREFIX/dosdevices/com5"
rm -f "$WORK/window.csv"
WINDOW_LANG=$ENGLISH_LANG start_window --port COM5 --open --log "$(winpath "$WORK/window.csv")"
press_read_address
sleep 1
import -display "$DISPLAY" -window "$WINDOW" "$WORK/qm27-config-en.png"
title=$(xdotool getwindowname "$WINDOW")
end_session
[[ "$title" == "QM27 Configuration"* ]] && grep ',3,1,1,' "$WORK/window.csv" | grep -q '00 03 02 00 07 .*,ok,' || {
    echo "the English window ('$title') did not read the address as the Chinese one does" >&2
    exit 1
}

echo "Screenshots: ${WORK#"$ROOT"/}/qm27-config-com5.png, qm27-config-tcp.png, qm27-config-en.png"
echo "Everything passed under Wine; tools/windows.sh --test took $(($(date +%s) - START)) s"
