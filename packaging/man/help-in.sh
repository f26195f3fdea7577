#!/bin/sh
# help2man runs this as the program: the --help (or other option) of $QM27_PROGRAM in the language
# $QM27_LANG. Chinese headings end in a full-width colon (用法：, 选项：); help2man finds its sections
# (the usage line, the options) only after an ASCII colon and, after the usage word, a blank.
set -e
"$QM27_PROGRAM" --lang "$QM27_LANG" "$@" | sed -e 's/^用法：/用法: /' -e 's/^\(选项\|参数\|命令\)：$/\1:/'
