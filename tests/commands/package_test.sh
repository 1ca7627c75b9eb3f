#!/usr/bin/env bash
# The install rules and the Debian package built from them (by
# dpkg-buildpackage, scripts/release.sh): every file where it belongs (the
# same for `cmake --install` to a prefix and for the .deb, which adds its
# copyright and changelog), the package's relations, and the programs run
# from the extracted package.
#   bash tests/commands/package_test.sh BUILD-DIR PACKAGE.deb
set -u
build=$1
deb=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

expected='bin/tamaro
bin/tamaro-render
lib/systemd/user/tamaro-idle.service
libexec/tamaro/tamaro-idle
libexec/xscreensaver/tamaro
share/applications/tamaro.desktop
share/icons/hicolor/16x16/apps/tamaro.png
share/icons/hicolor/256x256/apps/tamaro.png
share/icons/hicolor/32x32/apps/tamaro.png
share/icons/hicolor/48x48/apps/tamaro.png
share/man/man1/tamaro-render.1.gz
share/man/man1/tamaro.1.gz
share/tamaro/tamaro-idle.desktop
share/xscreensaver/config/tamaro.xml'

# The package: its files under /usr, nothing else.
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
packaged=$(printf '%s\nshare/doc/tamaro/changelog.gz\nshare/doc/tamaro/copyright\n' "$expected" | sort)
[ "$listed" = "$packaged" ] || fail "the package's files differ: $(diff <(echo "$packaged") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"
[ -z "$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/\|^\./$')" ] || fail "the package installs outside /usr"

# Its relations: libraries found from the binaries; what the programs load
# at run time, which no library tells (Qt's platform plugins for X11 and
# Wayland, a Japanese Gothic font); the daemon suggested.
fields=$(dpkg-deb -f "$deb" Package Depends Suggests Recommends)
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//')
for needed in 'libqt6gui6 (>= *' 'libxcb1' 'libwayland-client0 (>= *' 'qt6-qpa-plugins' 'qt6-wayland' \
  'fonts-ipafont-gothic | fonts-japanese-gothic'; do
  echo "$depends" | grep -qx -- "$needed.*" || fail "the package does not depend on $needed: $fields"
done
echo "$fields" | grep -q '^Suggests: xscreensaver' || fail "the daemon is not suggested: $fields"
dpkg-deb -f "$deb" Maintainer | grep -q '^[^<>]* <[^ @<>]*@[^ @<>]*>$' || fail "no maintainer contact: $(dpkg-deb -f "$deb" Maintainer)"
# Idle start is installed off: no maintainer script turns it on for anyone.
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  grep -q "tamaro-idle" "$work/control/$script" 2>/dev/null && fail "the $script script handles the idle-start service"
done
# The licence, in Debian's machine-readable copyright format.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tamaro/copyright >"$work/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$work/copyright" &&
  grep -q '^License: Expat$' "$work/copyright" || fail "the package's copyright file does not give the MIT licence"

# The extracted package runs.
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
"$usr/bin/tamaro" --help >"$work/help" 2>&1 || fail "the packaged tamaro --help failed"
grep -q -- '-root' "$work/help" || fail "tamaro --help does not list -root"
"$usr/bin/tamaro-render" --help >"$work/help" 2>&1 || fail "the packaged tamaro-render --help failed"
grep -q -- '--first' "$work/help" || fail "tamaro-render --help does not list --first"
QT_QPA_PLATFORM=offscreen "$usr/bin/tamaro-render" --first 1 --size 64x48 --seed 1 --png "$work/p.png" >/dev/null 2>&1 ||
  fail "the packaged tamaro-render does not draw"
[ "$(readlink -f "$usr/libexec/xscreensaver/tamaro")" = "$(readlink -f "$usr/bin/tamaro")" ] ||
  fail "the hack is not the installed tamaro"
[ "$(readlink "$usr/libexec/xscreensaver/tamaro")" = ../../bin/tamaro ] || fail "the hack's link is not relative"
"$usr/libexec/xscreensaver/tamaro" --help >/dev/null 2>&1 || fail "the hack does not run"

# The data files are well formed.
xmllint --noout "$usr/share/xscreensaver/config/tamaro.xml" || fail "tamaro.xml is not well-formed XML"
grep -q '<command arg="-root"/>' "$usr/share/xscreensaver/config/tamaro.xml" || fail "tamaro.xml does not run -root"
grep -q '_label="Tamaro"' "$usr/share/xscreensaver/config/tamaro.xml" || fail "tamaro.xml is not labelled Tamaro"
desktop-file-validate "$usr/share/applications/tamaro.desktop" || fail "the desktop entry does not validate"
grep -q '^Exec=tamaro /c$' "$usr/share/applications/tamaro.desktop" || fail "the desktop entry does not open the dialog"
# Idle start, off until the user turns it on: a user service for the
# graphical session, and an autostart entry that is nowhere a session reads
# until copied.
desktop-file-validate "$usr/share/tamaro/tamaro-idle.desktop" || fail "the idle-start entry does not validate"
grep -q '^Exec=tamaro --idle 10m$' "$usr/share/tamaro/tamaro-idle.desktop" || fail "the idle-start entry does not wait for idle"
service="$work/root/usr/lib/systemd/user/tamaro-idle.service"
grep -q '^ExecStart=tamaro --idle 10m$' "$service" || fail "the user service does not wait for idle"
grep -q '^WantedBy=graphical-session.target$' "$service" || fail "the user service is not for the graphical session"
grep -q '^Restart=on-failure$' "$service" || fail "the user service is not started again when its source goes"
"$usr/bin/tamaro" --idle 10m --help >/dev/null 2>&1
[ $? = 2 ] || fail "the packaged tamaro takes \"--idle 10m --help\" as an idle time"
for size in 16 32 48 256; do
  got=$(identify -format '%m %wx%h' "$usr/share/icons/hicolor/${size}x$size/apps/tamaro.png" 2>/dev/null)
  [ "$got" = "PNG ${size}x$size" ] || fail "the ${size}x$size icon is $got"
done
for page in tamaro tamaro-render; do
  warnings=$(zcat "$usr/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page $page(1) has warnings: $warnings"
done

# `cmake --install` to a prefix puts the same files in the same places.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
installed=$(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "cmake --install differs: $(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | tr '\n' ' ')"
[ "$(readlink -f "$work/prefix/libexec/xscreensaver/tamaro")" = "$(readlink -f "$work/prefix/bin/tamaro")" ] ||
  fail "the installed hack is not the installed tamaro"

[ "$failed" = 0 ] || exit 1
echo "package: all checks passed"
