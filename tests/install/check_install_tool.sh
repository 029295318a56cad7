#!/bin/sh
# tools/install-tool.sh installs as root, through sudo only when LNR_ALLOW_SUDO=1 asks for it,
# and otherwise prints the command and fails.  `id`, `sudo`, `apt-get` and `dpkg` are fakes on PATH
# that log their calls: nothing is installed.
#   check_install_tool.sh SOURCE_DIR SCRATCH_DIR
set -u
src=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
log=$scratch/calls.log
cat >"$scratch/bin/id" <<FAKE
#!/bin/sh
echo "\$FAKE_UID"
FAKE
cat >"$scratch/bin/sudo" <<FAKE
#!/bin/sh
echo "sudo \$*" >>"$log"
exec "\$@"
FAKE
cat >"$scratch/bin/apt-get" <<FAKE
#!/bin/sh
echo "apt-get \$*" >>"$log"
FAKE
# An amd64 machine that knows armhf already; adding an architecture is logged.
cat >"$scratch/bin/dpkg" <<FAKE
#!/bin/sh
case "\$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) echo armhf ;;
  *) echo "dpkg \$*" >>"$log" ;;
esac
FAKE
chmod +x "$scratch/bin/id" "$scratch/bin/sudo" "$scratch/bin/apt-get" "$scratch/bin/dpkg"

failures=0
# run NAME UID ALLOW_SUDO EXPECTED_RC EXPECTED_LOG EXPECTED_STDERR_TEXT -- ARGS...
run() {
  name=$1 uid=$2 allow=$3 want_rc=$4 want_log=$5 want_err=$6
  shift 7
  : >"$log"
  FAKE_UID=$uid LNR_ALLOW_SUDO=$allow PATH="$scratch/bin:$PATH" \
    "$src/tools/install-tool.sh" "$@" >"$scratch/out" 2>"$scratch/err"
  rc=$?
  got_log=$(cat "$log")
  if [ "$rc" -ne "$want_rc" ] || [ "$got_log" != "$want_log" ] ||
     { [ -n "$want_err" ] && ! grep -qF -- "$want_err" "$scratch/err"; }; then
    echo "FAIL $name: rc $rc (wanted $want_rc)"
    echo "  calls: $got_log"
    echo "  wanted: $want_log"
    echo "  stderr: $(cat "$scratch/err")"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

update="apt-get -o DPkg::Lock::Timeout=120 update"
install="apt-get -o DPkg::Lock::Timeout=120 install -y --no-install-recommends lnr-test-package"
nl='
'
run "present command, not root" 1000 "" 0 "" "" -- sh lnr-test-package
run "present file, not root" 1000 "" 0 "" "" -- /bin/sh lnr-test-package
run "missing, not root: the command is printed, nothing runs" 1000 "" 1 "" \
  "sudo apt-get install -y --no-install-recommends lnr-test-package" -- lnr-no-such-tool lnr-test-package
run "missing file, not root" 1000 "" 1 "" \
  "sudo apt-get install -y --no-install-recommends lnr-test-package" -- /nonexistent/lnr.h lnr-test-package
run "missing, not root, LNR_ALLOW_SUDO=0 is no" 1000 0 1 "" "LNR_ALLOW_SUDO=1" -- lnr-no-such-tool lnr-test-package
run "missing, not root, LNR_ALLOW_SUDO=1: through sudo" 1000 1 0 \
  "sudo $update${nl}$update${nl}sudo $install${nl}$install" "" -- lnr-no-such-tool lnr-test-package
run "missing, root: apt-get itself" 0 "" 0 "$update${nl}$install" "" -- lnr-no-such-tool lnr-test-package
# A package of another architecture (a cross build's library): dpkg is told of it first, once.
install_arm="apt-get -o DPkg::Lock::Timeout=120 install -y --no-install-recommends"
run "another architecture: added to dpkg first" 0 "" 0 \
  "dpkg --add-architecture arm64${nl}$update${nl}$install_arm lnr-test-package:arm64" "" -- lnr-no-such-tool lnr-test-package:arm64
run "an architecture dpkg knows already: nothing added" 0 "" 0 \
  "$update${nl}$install_arm lnr-test-package:armhf" "" -- lnr-no-such-tool lnr-test-package:armhf

rm -rf "$scratch"
[ "$failures" -eq 0 ]
