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
              zip)
TEST_PACKAGES=(wine wine64 xvfb imagemagick xauth xdotool)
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
    # Tests are run by ctest through Wine (the emulator), one Windows program each.
    "$QT_PREFIX/bin/qt-cmake" -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        >"$BUILD.configure.log" 2>&1 || { cat "$BUILD.configure.log"; exit 1; }
fi
"${NICE[@]}" cmake --build "$BUILD" -j "$JOBS"

# --- The zip ----------------------------------------------------------------------------------------
VERSION=$(sed -n 's/^project(qm27-config VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NAME="qm27-config-$VERSION-win64"
STAGE="$BUILD/dist/$NAME"
rm -rf "$BUILD/dist"
mkdir -p "$STAGE/platforms" "$STAGE/styles" "$STAGE/licenses"
cp "$BUILD/src/ui/qm27-config.exe" "$BUILD/src/cli/qm27ctl.exe" "$BUILD/sim/qm27-sim.exe" "$STAGE/"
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
