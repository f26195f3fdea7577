# Sourced by run.sh and test.sh: installs what is missing from Debian's packages, then builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# ensure_packages PKG...: installs only the packages that are not installed yet.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ cmake ninja-build ccache qt6-base-dev qt6-serialport-dev libgl-dev qt6-qpa-plugins
                qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
                fonts-noto-cjk fonts-arphic-ukai)
# What the test suite needs beyond the build: the validators of the menu entry and the metadata.
TEST_PACKAGES=(desktop-file-utils appstream)

# build DIR [cmake options...] [-- TARGET...]: configures once, then builds incrementally (only the
# targets named after --, when there are any).
build() {
    local dir=$1; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=("$@")
    if [ ! -f "$dir/build.ninja" ]; then
        # ccache keeps rebuilds of unchanged sources cheap, also across checkouts of one machine.
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${options[@]}"
    fi
    cmake --build "$dir" -j "$JOBS" ${targets[@]:+--target "${targets[@]}"}
}
