#!/bin/sh
# Renders the guide's pictures from real runs: build/doc_shots drives lnroll (a DOOR.SYS caller
# on a pty) and lnrcfg through scripted visits and keeps each final screen as an .ans file;
# ansilove turns every one into docs/img/<name>.png.  The web page's pictures are headless
# Chromium's screenshots from the page's end-to-end test.  Usage: render-doc-images.sh BUILD_DIR
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
shots="$build/doc-shots"
rm -rf "$shots"
mkdir -p "$shots" "$here/docs/img"
LNR_SHOTS_DIR="$shots" "$build/doc_shots"
for ans in "$shots"/*.ans; do
  name=$(basename "$ans" .ans)
  ansilove -q -f 80x25 -o "$here/docs/img/$name.png" "$ans"
  echo "docs/img/$name.png"
done
LNR_WEB_SHOTS="$here/docs/img" "$build/tests_e2e" --gtest_filter='WebBulletinE2E.*' >/dev/null
echo "docs/img/web-standings-desktop.png"
echo "docs/img/web-standings-phone.png"
