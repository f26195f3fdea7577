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
