#!/usr/bin/env bash
# Installs what is missing, builds the Debian package into dist/ and checks it (contents, desktop
# entry, AppStream metadata, manual pages). Install it with: sudo apt install ./dist/qm27-config_*.deb
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Icon sizes, manual pages, the package's dependencies and its checks.
# locales: the definition of zh_CN.UTF-8, compiled into the build for the Chinese manual pages.
PACKAGE_PACKAGES=(help2man locales librsvg2-bin gzip dpkg-dev file desktop-file-utils appstream man-db)
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# The build's dates (manual pages, the release in the metadata) are the last commit's, so a package
# built twice from one commit is the same.
SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
DIR="$ROOT/build-pkg"
# Configured every time so that the release date follows the commit; the compiler runs only for what
# changed. The prefix is compiled in: an installed program keeps its settings out of /usr/bin.
cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DQM27_PACKAGE=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DQM27_RELEASE_DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)" >/dev/null
build "$DIR"

rm -rf "$DIR/cpack"
(cd "$DIR" && cpack -G DEB -B "$DIR/cpack" >/dev/null)
debs=("$DIR"/cpack/qm27-config_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no package" >&2; exit 1; }
mkdir -p "$ROOT/dist"
rm -f "$ROOT"/dist/qm27-config_*.deb
cp "${debs[0]}" "$ROOT/dist/"
DEB="$ROOT/dist/$(basename "${debs[0]}")"

bash "$ROOT/packaging/check-package.sh" "$DEB" $(cat "$DIR/packaging/programs.txt" | tr ';' ' ')
echo "Built ${DEB#"$ROOT"/}. Install it with: sudo apt install ./${DEB#"$ROOT"/}"
