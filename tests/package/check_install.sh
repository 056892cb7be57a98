#!/usr/bin/env bash
# Installs the build into a temporary root and checks what a desktop gets
# (programs, a valid desktop entry, the icon in every size), then builds the
# Debian package and checks its control fields and contents.
# Usage: check_install.sh BUILD_DIR "ICON SIZES"
set -euo pipefail
build=$1
icon_sizes=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
for f in bin/quorrin-enumerator bin/quorrin-commands; do
  [ -x "$usr/$f" ] || fail "$f not installed"
done
entry=$usr/share/applications/quorrin-enumerator.desktop
[ -f "$entry" ] || fail "desktop entry not installed"
# Hints and warnings count too: the entry should be clean.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
icon=$(sed -n 's/^Icon=//p' "$entry")
exe=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$usr/bin/$exe" ] || fail "Exec=$exe is not an installed program"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable $icon"
for size in $icon_sizes; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [[ $(file -b "$png") == *"PNG image data, $size x $size"* ]] || fail "$png is not a ${size}px PNG"
done

cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorrin-enumerator ] || fail "Package: $(field Package)"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
# Fields are read into variables first: with pipefail, a reader that stops
# early (grep -q, head) would fail the check through dpkg-deb's SIGPIPE.
maintainer=$(field Maintainer)
grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' <<<"$maintainer" || fail "Maintainer: $maintainer"
description=$(field Description)
[ -n "$(head -n 1 <<<"$description")" ] || fail "no Description synopsis"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "no long Description"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for lib in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/quorrin-enumerator ./usr/bin/quorrin-commands \
         ./usr/share/applications/quorrin-enumerator.desktop \
         "./usr/share/icons/hicolor/48x48/apps/$icon.png"; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
echo "install and package: ok"
