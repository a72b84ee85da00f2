#!/usr/bin/env bash
# The Debian package as an administrator meets it: built from the build folder, its
# metadata and contents checked, linted, unpacked into a temporary root as dpkg would lay
# it out, and its report command run against the demo database: the CSV of report A must be
# the build tree's own.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  fail "cpack failed"
fi
deb=$(ls "$tmp"/package/vrm604_"$version"_*.deb)

# Metadata.
# Read whole before it is searched: with pipefail, a `grep -q` that stops at its match would
# fail the check whenever dpkg-deb was still writing (SIGPIPE), as it may be on a busy machine.
field() { dpkg-deb -f "$deb" "$1"; }
has() { grep -q -- "$2" <<<"$1"; }
[ "$(field Package)" = vrm604 ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), the project's is $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
for dependency in fonts-arphic-uming fonts-arphic-ukai qt6-translations-l10n libqt6core6 libqt6widgets6 libqt6sql6 libsqlite3-0 libmdb3 libpq5 libcups2 libqpdf29; do
  has "$(field Depends)" "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done
for driver in libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc; do
  has "$(field Recommends)" "$driver" || fail "Recommends lacks $driver"
done
has "$(field Description)" "receivables" || fail "no English description"
has "$(field Description)" "總部應收帳款月報表" || fail "no Chinese description"

# Contents: the suite's tree, what the system looks for under /usr, nothing of a developer's.
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/contents"
for path in ./opt/zk-suite/PROG/VRM604 ./opt/zk-suite/PROG/vrm604-report ./opt/zk-suite/PROG/ZKMSG.MDB \
            ./opt/zk-suite/share/vrm604/ZKPARAM.INI.sample ./usr/bin/zk-settings ./usr/bin/vrm604-report \
            ./usr/share/applications/vrm604.desktop ./usr/share/icons/hicolor/scalable/apps/vrm604.svg \
            ./usr/share/man/man1/vrm604-report.1.gz ./usr/share/man/man1/zk-settings.1.gz \
            ./usr/share/doc/vrm604/copyright; do
  grep -qx "$path" "$tmp/contents" || fail "the package lacks $path"
done
# The settings file and the logs are the site's: the package's script makes them once.
! grep -q -e '/DAT/' -e '/LOG/' -e 'make-demo-db' "$tmp/contents" || fail "the package holds a site's file or a developer's tool"
grep -qx './postinst' <<<"$(dpkg-deb --ctrl-tarfile "$deb" | tar -tf -)" || fail "no postinst"

# Lint: no errors (lintian warns when run as root; that is not the package's).
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
# Built with Debian's hardening flags: lintian names a program without fortified functions,
# relro or bind-now.
hardening=$(lintian -I --tags hardening-no-fortify-functions,hardening-no-bindnow,hardening-no-relro "$deb" 2>/dev/null || true)
[ -z "$hardening" ] || fail "the programs lack hardening flags: $hardening"

# Unpacked, with the site's files the package's script would make.
dpkg-deb -x "$deb" "$tmp/root"
suite="$tmp/root/opt/zk-suite"
desktop-file-validate "$tmp/root/usr/share/applications/vrm604.desktop" || fail "the desktop entry is not valid"
mkdir -p "$suite/DAT" "$suite/LOG"
cp "$suite/share/vrm604/ZKPARAM.INI.sample" "$suite/DAT/ZKPARAM.INI"
[ "$("$suite/PROG/vrm604-report" --version)" = "vrm604-report $version" ] || fail "vrm604-report --version"
[ "$("$suite/bin/zk-settings" --version)" = "zk-settings $version" ] || fail "zk-settings --version"
man -l "$suite/share/man/man1/vrm604-report.1.gz" >/dev/null 2>&1 || fail "the manual page does not read"

# The build tree's program laid out the same way.
tree="$tmp/built"
mkdir -p "$tree/PROG" "$tree/DAT" "$tree/LOG"
cp "$build/vrm604-report" "$build/packaging/ZKMSG.MDB" "$tree/PROG/"
cp "$suite/DAT/ZKPARAM.INI" "$tree/DAT/"

"$build/tools/make-demo-db" --out "$tmp/chain.db" --menu "$tmp/menu.db" >/dev/null
export XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen
settings="$suite/bin/zk-settings"
"$settings" set SYS ZK APID QX
"$settings" set ZK_QRV ADOCntStr QX "Provider=SQLite;Data Source=$tmp/chain.db"
"$settings" set-password QX demo
from=$(date +%Y/%m/01)
to=$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%Y/%m/%d)
reportA() {
  "$settings" set SYS ZK ZKMENUCNTSTR "Provider=SQLite;Data Source=$tmp/menu.db"
  "$settings" set SYS ZK GrpID G01
  "$settings" set SYS ZK UserID DEMO
  "$1" --report A --from "$from" --to "$to" --all-stores --csv "$2" >/dev/null 2>"$2.err" || { cat "$2.err"; fail "$1 failed"; }
}
reportA "$suite/PROG/vrm604-report" "$tmp/packaged.csv"
reportA "$tree/PROG/vrm604-report" "$tmp/built.csv"
[ "$(wc -l <"$tmp/packaged.csv")" -gt 10 ] || fail "report A is nearly empty"
cmp "$tmp/packaged.csv" "$tmp/built.csv" || fail "the packaged program's report A differs from the build tree's"
# A plain install under a prefix: the suite's tree, the site's files made once and kept.
prefix="$tmp/zk-suite"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
for path in PROG/VRM604 PROG/vrm604-report PROG/ZKMSG.MDB DAT/ZKPARAM.INI bin/zk-settings \
            share/man/man1/vrm604-report.1.gz share/man/man1/zk-settings.1.gz share/applications/vrm604.desktop; do
  [ -e "$prefix/$path" ] || fail "cmake --install did not install $path"
done
[ -d "$prefix/LOG" ] || fail "cmake --install made no LOG folder"
[ ! -e "$prefix/bin/make-demo-db" ] && [ ! -e "$prefix/PROG/make-demo-db" ] || fail "a developer's tool is installed"
grep -qx "Exec=$prefix/PROG/VRM604" "$prefix/share/applications/vrm604.desktop" || fail "the desktop entry starts another program"
printf '[PARAM]\r\nCustName=Edited\r\n' >"$prefix/DAT/ZKPARAM.INI"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || fail "cmake --install failed the second time"
grep -q "CustName=Edited" "$prefix/DAT/ZKPARAM.INI" || fail "an upgrade overwrote the site's settings file"

echo "check-package: $(basename "$deb") built, linted, unpacked and run: report A is the build tree's ($(wc -l <"$tmp/packaged.csv") lines)"
