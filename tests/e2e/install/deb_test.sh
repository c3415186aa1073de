#!/usr/bin/env bash
# The Debian package: built by cpack, unpacked with dpkg -x into a scratch root, its file list
# checked (programs, package directory, manual pages, the user unit), its Depends checked
# against the libraries the programs link, and apt-get's simulation of installing it.
set -euo pipefail
trap 'echo "FAIL: $BASH_COMMAND (line $LINENO) failed" >&2' ERR
build=$1
IFS=',' read -r -a programs <<< "$2"
IFS=',' read -r -a file_pages <<< "$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup installs it)"
done
work=$(mktemp -d /tmp/orv-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/out/orv_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no orv_*.deb"
deb=${debs[0]}

dpkg-deb -I "$deb" > "$work/info"
grep -qx " Package: orv" "$work/info" || fail "the package is not called orv"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
[ -n "$depends" ] || { cat "$work/info"; fail "dpkg-deb -I names no dependencies"; }

root="$work/root"
dpkg -x "$deb" "$root"
expect_file() { [ -f "$root/usr/$1" ] || fail "/usr/$1 is not in the package"; }
for p in "${programs[@]}"; do
  [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is not in the package"
  expect_file "share/man/man1/$p.1"
done
for page in "${file_pages[@]}"; do expect_file "share/man/man5/$page"; done
for f in orvrc.def orvrc.inf mailcap vantd-service.orvscript; do expect_file "share/orv/$f"; done
# $E/bin, where the reader looks for its programs, is the programs' own directory.
[ "$(readlink -f "$root/usr/share/orv/bin/winorv")" = "$(readlink -f "$root/usr/bin/winorv")" ] ||
  fail "share/orv/bin does not lead to the programs"
expect_file lib/systemd/user/vantd.service
grep -qx "ExecStart=/usr/bin/vantd -u %u -p -" "$root/usr/lib/systemd/user/vantd.service" ||
  fail "the packaged unit does not start /usr/bin/vantd"

# Every library a packaged program links comes from a package that Depends names.
for p in "${programs[@]}"; do
  for soname in $(objdump -p "$root/usr/bin/$p" | awk '$1 == "NEEDED" { print $2 }'); do
    # awk reads to the end: stopping early would break ldconfig's pipe under pipefail.
    path=$(ldconfig -p | awk -v s="$soname" '$1 == s && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$p links $soname, which ldconfig does not know"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) ||
      fail "no package owns $path"
    owner=${owner%%:*}
    case ", $depends," in
      *", $owner "* | *", $owner,"*) ;;
      *) fail "$p links $soname from $owner, which Depends ($depends) does not name" ;;
    esac
  done
done
case ", $depends" in *", libncurses"* | *", libncursesw"*) ;; *) fail "Depends names no ncurses: $depends" ;; esac

# Installable: apt resolves its dependencies (simulated, so the test machine is not changed).
if command -v apt-get > /dev/null; then
  (cd "$work/out" && apt-get install --simulate -q -o Dir::Log="$work/apt-log" "./$(basename "$deb")") > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get cannot install the package"; }
  grep -q "^Inst orv " "$work/apt.log" || { cat "$work/apt.log"; fail "apt-get would not install orv"; }
fi

echo "PASS: $(basename "$deb") holds ${#programs[@]} programs, the package directory and the manual pages; Depends: $depends"
