#!/usr/bin/env bash
# Runs a Windows program under Wine at a display resolution other than the
# 96 DPI of the other tests, in a Wine prefix of its own made here: as
# Windows does at 150 % scaling (144 DPI), say. QUORRIN_TEST_DPI tells the
# program the resolution it should see. Needs a display.
#   at_dpi.sh DPI PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
dpi=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
wine=$(command -v wine || command -v wine64)
rm -rf "$prefix"
"$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
wineserver -w
status=0
QUORRIN_TEST_DPI=$dpi "$wine" "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
