#!/usr/bin/env bash
# What Wine does not show of the Windows programs, read from the files
# themselves: both ask for Windows 10 or later in their headers (subsystem
# and system versions 10.0) and were compiled for it (_WIN32_WINNT), and
# their manifests declare long paths; the window's also declares per-monitor
# DPI awareness (v2) and the current common controls.
#   check_built_files.sh OBJDUMP BUILD_DIR WINDOW_EXE COMMANDS_EXE
set -euo pipefail
objdump=$1 build=$2 window=$3 commands=$4
fail() {
  echo "check_built_files: $*" >&2
  exit 1
}
for exe in "$window" "$commands"; do
  headers=$("$objdump" -p "$exe")
  for field in MajorSubsystemVersion MajorOSystemVersion; do
    grep -qE "^$field\s+10$" <<<"$headers" || fail "$exe: $field is not 10"
  done
  for field in MinorSubsystemVersion MinorOSystemVersion; do
    grep -qE "^$field\s+0$" <<<"$headers" || fail "$exe: $field is not 0"
  done
  manifest=$(wrestool -x --raw -t 24 "$exe") || fail "$exe: no manifest"
  grep -q '<longPathAware[^>]*>true</longPathAware>' <<<"$manifest" ||
    fail "$exe: the manifest does not declare long paths"
  grep -q '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' <<<"$manifest" ||
    fail "$exe: the manifest does not name Windows 10"
done
manifest=$(wrestool -x --raw -t 24 "$window")
grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest" ||
  fail "the window's manifest does not declare per-monitor DPI awareness (v2)"
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
  fail "the window's manifest does not ask for the current common controls"
# Every source of the project's own compiled for Windows 10.
commands_json=$build/compile_commands.json
total=$(grep -c '"command":' "$commands_json")
for_10=$(grep '"command":' "$commands_json" | grep -c -- '-D_WIN32_WINNT=0x0A00')
[ "$total" -gt 0 ] && [ "$total" = "$for_10" ] ||
  fail "$((total - for_10)) of $total sources are not compiled with _WIN32_WINNT=0x0A00"
echo "check_built_files: Windows 10 in the headers and in every compile, long paths, per-monitor DPI awareness"
