#!/usr/bin/env bash
# Brings every translations/qm27_<code>.ts up to date with the texts in the code (new texts come in
# unfinished, texts gone from the code go out), and says how many are left to translate. Translate them
# in Qt Linguist (linguist translations/qm27_en.ts) or any .ts editor; the build compiles the files.
# A new language: tools/lupdate.sh de creates translations/qm27_de.ts.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages qt6-l10n-tools
cd "$ROOT"
shopt -s nullglob
files=(translations/qm27_*.ts)
for code in "$@"; do
    files+=("translations/qm27_$code.ts")
done
for ts in $(printf '%s\n' "${files[@]}" | sort -u); do
    code=${ts#translations/qm27_}
    code=${code%.ts}
    /usr/lib/qt6/bin/lupdate -silent -locations none -no-obsolete -source-language zh_CN -target-language "$code" \
        -extensions cpp,h src sim -ts "$ts"
    echo "$ts: $(grep -c 'type="unfinished"' "$ts") to translate"
done
