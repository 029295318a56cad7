#!/bin/sh
# Every C++ source in git is in the house style (.clang-format).  The style is pinned to Debian's
# clang-format 14 (other versions place a few things otherwise), so without it this skips.
#   check_format.sh SOURCE_DIR
#   (CLANG_FORMAT names another binary.)
cd "$1" || exit 1
cf=${CLANG_FORMAT:-clang-format}
command -v "$cf" >/dev/null 2>&1 || timeout 100 tools/install-tool.sh "$cf" clang-format >/dev/null 2>&1
if ! command -v "$cf" >/dev/null 2>&1; then
  echo "skipped: clang-format is not installed and tools/install-tool.sh could not install it"
  exit 77
fi
case "$("$cf" --version)" in
  *" version 14."*) ;;
  *) echo "skipped: the house style is clang-format 14's, this is $("$cf" --version)"; exit 77 ;;
esac
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
if [ -z "$files" ]; then
  echo "skipped: not a git checkout"
  exit 77
fi
# One run over them all; its complaints name the files.
out=$("$cf" --dry-run --Werror $files 2>&1)
rc=$?
[ $rc -eq 0 ] && exit 0
printf '%s\n' "$out" | sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: .*/not in the house style: \1/p' | uniq
echo "\`make format\` formats them"
exit 1
