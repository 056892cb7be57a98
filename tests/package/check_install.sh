#!/usr/bin/env bash
# Installs the build into a temporary root and checks what a desktop gets
# (programs, a valid desktop entry that opens the script file type, the icon
# in every size, the file type itself, valid AppStream metadata, manual pages,
# copyright and changelog), then builds the Debian package, checks its
# control fields and contents, and holds it to lintian's rules: any error or
# warning fails, the remaining notes are printed.
# Usage: check_install.sh BUILD_DIR "ICON SIZES"
set -euo pipefail
build=$1
icon_sizes=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
programs=(quorrin-enumerator quorrin-commands)
doc=share/doc/quorrin-enumerator
mime_type=text/x-iptscrae

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
# The programs as shipped answer no test's orders: the tests' hooks are
# built only into test builds.
no_test_hooks() {
  local hooks
  hooks=$(strings -a "$1" | grep -E 'QUORRIN_TEST_' || true)
  [ -z "$hooks" ] || fail "$2 holds test hooks: $(tr '\n' ' ' <<<"$hooks")"
}
for p in "${programs[@]}"; do
  [ -x "$usr/bin/$p" ] || fail "bin/$p not installed"
  no_test_hooks "$usr/bin/$p" "bin/$p"
done

entry=$usr/share/applications/quorrin-enumerator.desktop
[ -f "$entry" ] || fail "desktop entry not installed"
# Hints and warnings count too: the entry should be clean.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
icon=$(sed -n 's/^Icon=//p' "$entry")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
# A file manager's "Open with" passes the one file chosen.
[ "${exec_line#* }" = "%f" ] || fail "Exec=$exec_line does not take a file"
[ "$(sed -n 's/^MimeType=//p' "$entry")" = "$mime_type;" ] || fail "MimeType is not $mime_type"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable $icon"
for size in $icon_sizes; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [[ $(file -b "$png") == *"PNG image data, $size x $size"* ]] || fail "$png is not a ${size}px PNG"
done

# The file type, compiled with the system's own types as a desktop does.
mime=$tmp/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr"/share/mime/packages/*.xml "$mime/packages/"
# Its search path named, so that it only reports real faults.
report=$(XDG_DATA_HOME=$tmp XDG_DATA_DIRS=$tmp update-mime-database "$mime" 2>&1) || fail "update-mime-database: $report"
[ -z "$report" ] || fail "update-mime-database: $report"
grep -qxF "50:$mime_type:*.ipt" "$mime/globs2" || fail "*.ipt is not $mime_type"
grep -qxF "$mime_type text/plain" "$mime/subclasses" || fail "$mime_type is no kind of text/plain"

metainfo=("$usr"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no single metainfo file"
# Notes count too: the metadata should be clean.
appstream() {
  report=$(appstreamcli "$@" --no-net --pedantic 2>&1) || fail "appstreamcli $1: $report"
  ! grep -Eq '^ *[EWIP]: ' <<<"$report" || fail "appstreamcli $1: $report"
}
appstream validate "${metainfo[0]}"
# The tree too: the launchable desktop entry must be there.
appstream validate-tree "$tmp/root"
xpath() { xmllint --xpath "$1" "${metainfo[0]}"; }
provided=$(xpath '/component/provides/binary/text()' | sort)
[ "$provided" = "$(printf '%s\n' "${programs[@]}" | sort)" ] || fail "provides binaries: $provided"
[ "$(xpath 'string(/component/provides/mediatype)')" = "$mime_type" ] || fail "provides no $mime_type"

# Each manual page: its name as whatis reads it, every section, no warning
# from man, and every option its program's --help names.
for p in "${programs[@]}"; do
  page=$usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || fail "no manual page for $p"
  name=$(lexgrog "$page" | sed 's/^[^:]*: "//; s/ - .*//')
  [ "$name" = "$p" ] || fail "$p's manual page names '$name'"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' '"SEE ALSO"'; do
    zcat "$page" | grep -qxF ".SH $section" || fail "$p's manual page has no $section section"
  done
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $p's page: $warnings"
  options=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | sed -n '/^OPTIONS$/,/^[A-Z]/p')
  for option in $("$build/bin/$p" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$options" || fail "$p's manual page does not explain $option"
  done
done
[ -f "$usr/$doc/copyright" ] || fail "no copyright file"
# The project's licence, word for word as LICENSE has it, in the copyright
# file and named in the metadata.
licence=$(sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../LICENSE")
expat=$(awk '/^License: Expat$/ { on = 1; next } on && !/^ / { exit }
             on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$usr/$doc/copyright")
[ -n "$licence" ] && [ "$expat" = "$licence" ] || fail "copyright file without LICENSE's Expat text"
[ "$(xpath 'string(/component/project_license)')" = MIT ] || fail "metainfo names no MIT licence"
zcat "$usr/$doc/changelog.gz" >"$tmp/changelog"
changelog_version=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version) ||
  fail "changelog.gz is no Debian changelog"
release=$(xpath 'string(/component/releases/release[1]/@version)')
[ "$release" = "$changelog_version" ] || fail "metainfo release $release, changelog $changelog_version"

cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorrin-enumerator ] || fail "Package: $(field Package)"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$version" = "$changelog_version" ] || fail "package version $version, changelog $changelog_version"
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
# Everything installed above is in the package.
while read -r f; do
  grep -q " \./${f#"$tmp/root/"}\$" <<<"$contents" || fail "package lacks ${f#"$tmp/root"}"
done < <(find "$tmp/root" -type f)

dpkg-deb -x "$deb" "$tmp/unpacked"
for p in "${programs[@]}"; do
  no_test_hooks "$tmp/unpacked/usr/bin/$p" "the package's bin/$p"
done

# Experimental and pedantic tags included; any error or warning fails.
status=0
lintian=$(lintian -I -E --pedantic --fail-on error,warning "$deb" 2>&1) || status=$?
# Its advice against running as root says nothing of the package.
lintian=$(grep -vxF 'running with root privileges is not recommended!' <<<"$lintian" || true)
[ "$status" -eq 0 ] || fail "lintian: $lintian"
[ -z "$lintian" ] || echo "$lintian"
# A hardened build must show it. Fortification is left out: lintian cannot
# see it in a program none of whose fortifiable calls has a size known when
# compiled, and so finds no checked call.
cache=$build/CMakeCache.txt
if grep -qx 'QUORRIN_HARDEN:BOOL=ON' "$cache" &&
   grep -Eqx 'CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)' "$cache"; then
  unhardened=$(grep -E 'hardening-no-' <<<"$lintian" | grep -v 'hardening-no-fortify-functions' || true)
  [ -z "$unhardened" ] || fail "hardened build lacks hardening: $unhardened"
fi
echo "install and package: ok"
