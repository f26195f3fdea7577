#!/usr/bin/env bash
# Checks a built package: check-package.sh DEB PROGRAM... Its fields and dependencies; that it holds
# each program with its manual pages (English in man1, Chinese in zh_CN/man1), the desktop entry, the
# icons, the AppStream metadata and the copyright file, and nothing outside /usr; that the entry, the metadata and the copyright file are
# well-formed, the pages render and the programs answer --help and --version (without a display); and
# that the programs know /usr/bin as their installed folder (settings go to the user's folder there).
# Prints every failure, exits 1 if there was one.
set -euo pipefail

DEB=$1
shift
PROGRAMS=("$@")
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
APP_ID=net.qm27.config
failures=0
fail() {
    echo "package check: $*" >&2
    failures=$((failures + 1))
}

# Fields.
[ "$(dpkg-deb -f "$DEB" Package)" = qm27-config ] || fail "package name is not qm27-config"
project_version=$(sed -n 's/^project(qm27-config VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
version=$(dpkg-deb -f "$DEB" Version)
[ "${version%-*}" = "$project_version" ] || fail "version $version is not the project's $project_version"
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6serialport6; do
    # Derived by dpkg-shlibdeps, so they carry the least version the binaries need.
    grep -Eq "(^|, )${lib//+/\\+}(:[a-z0-9]+)? \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $lib (>= ...): $depends"
done
grep -Eq '(^|, )qt6-qpa-plugins' <<<"$depends" || fail "Depends lacks the platform plugins: $depends"
[ "$(dpkg-deb -f "$DEB" Description | wc -l)" -ge 3 ] || fail "no long description"

# Contents.
contents=$(dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|')
expected=(/usr/share/applications/$APP_ID.desktop /usr/share/metainfo/$APP_ID.metainfo.xml
          /usr/share/icons/hicolor/scalable/apps/qm27-config.svg /usr/share/doc/qm27-config/copyright)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/qm27-config.png")
done
for program in "${PROGRAMS[@]}"; do
    expected+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz" "/usr/share/man/zh_CN/man1/$program.1.gz")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
outside=$(grep -v -e '^/$' -e '^/usr/' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -q 'Configure.txt' <<<"$contents" || fail "the package holds a settings file"
writable=$(dpkg-deb -c "$DEB" | awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w" {print $6}')
[ -z "$writable" ] || fail "writable for others: $writable"

# What is inside.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$DEB" "$tmp"
desktop-file-validate "$tmp/usr/share/applications/$APP_ID.desktop" || fail "desktop entry does not validate"
copyright="$tmp/usr/share/doc/qm27-config/copyright"
[ -f "$copyright" ] && head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -q '^License: Expat$' "$copyright" || fail "the copyright file is not machine-readable or names no licence"
appstreamcli validate --no-net --pedantic "$tmp/usr/share/metainfo/$APP_ID.metainfo.xml" >"$tmp/appstream.log" 2>&1 ||
    { cat "$tmp/appstream.log" >&2; fail "AppStream metadata does not validate"; }
exec_line=$(sed -n 's/^Exec=//p' "$tmp/usr/share/applications/$APP_ID.desktop")
[ -x "$tmp/usr/bin/${exec_line%% *}" ] || fail "the menu entry runs '$exec_line', which the package does not hold"
for program in "${PROGRAMS[@]}"; do
    # The English page, and the Chinese one with help2man's Chinese headings (名称 NAME, 摘要 SYNOPSIS).
    for page_headings in "man1 NAME SYNOPSIS" "zh_CN/man1 名称 摘要"; do
        read -r dir name_heading synopsis_heading <<<"$page_headings"
        page="$tmp/usr/share/man/$dir/$program.1.gz"
        [ -f "$page" ] || continue
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null) || fail "man page $dir/$program does not render"
        grep -q "^$name_heading" <<<"$text" && grep -q "^$synopsis_heading" <<<"$text" && grep -q "^ *$program" <<<"$text" ||
            fail "man page $dir/$program lacks its name or synopsis"
    done
    out=$(QT_QPA_PLATFORM=offscreen "$tmp/usr/bin/$program" --help 2>/dev/null) && [ -n "$out" ] ||
        fail "$program --help failed"
    out=$("$tmp/usr/bin/$program" --version 2>/dev/null) && [ "$out" = "$program $project_version" ] ||
        fail "$program --version says '$out', not '$program $project_version'"
done
# (A UTF-16 literal in the program. grep reads all of strings' output: with -q it would stop at the
# first match, and strings, still writing, end on SIGPIPE, which pipefail takes for a failure.)
strings -n 8 -e l "$tmp/usr/bin/qm27-config" | grep -x /usr/bin >/dev/null ||
    fail "qm27-config does not know /usr/bin as its installed folder: it would write its settings there"

if [ "$failures" -gt 0 ]; then
    echo "package check: $failures failure(s) in $(basename "$DEB")" >&2
    exit 1
fi
echo "package check: $(basename "$DEB") is complete (${PROGRAMS[*]})"
