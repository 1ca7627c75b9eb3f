#!/usr/bin/env bash
# The install rules and the Debian packages built from them (by
# dpkg-buildpackage, scripts/release.sh): every file where it belongs (the
# same for `cmake --install` to a prefix and for the two .deb files, the
# saver's and the renderer's, which add their copyright and changelog), the
# packages' relations (the saver brings no video codecs), and the programs
# run from the extracted packages.
#   bash tests/commands/package_test.sh BUILD-DIR SAVER.deb RENDER.deb
set -u
build=$1
deb=$2
render_deb=$3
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

# The packages: their files under /usr, nothing else but the lock's PAM
# service (a conffile); the renderer and its page in its own package,
# everything else in the saver's.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort; }
render_files='bin/tamaro-render
share/man/man1/tamaro-render.1.gz'
listed=$(files_of "$deb")
packaged=$( (echo "$expected" | grep -vxF "$render_files"; printf 'share/doc/tamaro/changelog.gz\nshare/doc/tamaro/copyright\n./etc/pam.d/tamaro\n') | sort)
[ "$listed" = "$packaged" ] || fail "the saver package's files differ: $(diff <(echo "$packaged") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"
listed=$(files_of "$render_deb")
packaged=$(printf '%s\nshare/doc/tamaro-render/changelog.gz\nshare/doc/tamaro-render/copyright\n' "$render_files" | sort)
[ "$listed" = "$packaged" ] || fail "the renderer package's files differ: $(diff <(echo "$packaged") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"
for package in "$deb" "$render_deb"; do
  [ -z "$(dpkg-deb -c "$package" | awk '{ print $6 }' | grep -v '^\./usr/\|^\./$\|^\./etc/\(pam\.d/\(tamaro\)\?\)\?$')" ] ||
    fail "$(basename "$package") installs outside /usr"
done
# The lock's PAM service: the system's own authentication, kept as the
# administrator edits it.
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null | grep -qx /etc/pam.d/tamaro ||
  fail "/etc/pam.d/tamaro is not a conffile"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./etc/pam.d/tamaro | grep -qx '@include common-auth' ||
  fail "/etc/pam.d/tamaro does not take common-auth"


# Its relations: libraries found from the binaries; what the programs load
# at run time, which no library tells (Qt's platform plugins for X11 and
# Wayland, a Japanese Gothic font); the daemon suggested.
fields=$(dpkg-deb -f "$deb" Package Depends Suggests Recommends)
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//')
for needed in 'libqt6gui6[a-z0-9]* (>= *' 'libxcb1' 'libwayland-client0 (>= *' 'qt6-qpa-plugins' 'qt6-wayland' \
  'fonts-ipafont-gothic | fonts-japanese-gothic' 'libpam0g (>= *' 'libpam-modules' 'libpam-runtime'; do
  echo "$depends" | grep -qx -- "$needed.*" || fail "the package does not depend on $needed: $fields"
done
echo "$fields" | grep -q '^Suggests: tamaro-render, xscreensaver$' || fail "the renderer and the daemon are not suggested: $fields"
echo "$depends" | grep -q '^libav' && fail "the saver depends on FFmpeg: $fields"
# The renderer's: FFmpeg's libraries and Qt's, found from the binary, and
# the font its titles are drawn in; no display's plugins.
render_depends=$(dpkg-deb -f "$render_deb" Depends | tr ',' '\n' | sed 's/^ *//')
for needed in 'libavcodec[0-9]* (>= *' 'libavformat[0-9]* (>= *' 'libqt6gui6[a-z0-9]* (>= *' \
  'fonts-ipafont-gothic | fonts-japanese-gothic'; do
  echo "$render_depends" | grep -qx -- "$needed.*" || fail "the renderer does not depend on $needed: $render_depends"
done
echo "$render_depends" | grep -q 'qt6-wayland\|qt6-qpa-plugins' && fail "the renderer depends on a display's plugins: $render_depends"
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

# The extracted packages run.
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$render_deb" "$work/root"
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
