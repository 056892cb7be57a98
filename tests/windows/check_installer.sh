#!/usr/bin/env bash
# The installer under Wine, run silently (/S) in a fresh Wine prefix made
# here: for the current user (its default) and then for all users. Each time
# the files, the Start menu entry, the .ipt association and the uninstall
# entry must be there, the installed command-line tool must run, a script
# opened as Explorer opens it (through the association) must start the
# window with that script, and the uninstaller must take all of it away.
# Needs a display (the window starts).
#   check_installer.sh INSTALLER SCRIPT WORK
set -euo pipefail
installer=$1 script=$2 work=$3
title="Tolvern - Quorrin Command Enumerator"
product="Quorrin Command Enumerator"

rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine || command -v wine64)
"$wine" wineboot --init >/dev/null 2>&1
wineserver -w
user=$(whoami)
# A name the ANSI code page cannot hold.
opened=$work/$'\xe6\x97\xa5\xe6\x9c\xac'.ipt
cp "$script" "$opened"

fail() {
  echo "check_installer: $*" >&2
  exit 1
}
registry_value() { # key, then the value name or nothing for the default; nothing when missing
  local value name=(/ve)
  [ -z "${2:-}" ] || name=(/v "$2")
  if value=$("$wine" reg query "$1" "${name[@]}" 2>/dev/null); then
    printf '%s\n' "$value" | tr -d '\r'
  fi
}
window_shown() {
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""
}

check_mode() { # mode option, root key, program folder, Start menu folder
  local option=$1 root=$2 folder=$3 menu=$4
  echo "== installing ${option:-for the current user}"
  "$wine" "$installer" /S $option || fail "the installer failed"
  for file in quorrin-enumerator.exe quorrin-commands.exe README.txt LICENSE.txt THIRD-PARTY.txt uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $folder/$file"
  done
  [ -f "$menu/$product.lnk" ] || fail "no Start menu entry in $menu"
  registry_value "$root\\Software\\Classes\\.ipt" | grep -q QuorrinCommandEnumerator.ipt ||
    fail ".ipt is not associated"
  registry_value "$root\\Software\\Classes\\QuorrinCommandEnumerator.ipt\\shell\\open\\command" |
    grep -qF 'quorrin-enumerator.exe" "%1"' || fail "no open command for .ipt"
  local uninstall="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorrinCommandEnumerator"
  registry_value "$uninstall" DisplayName | grep -qF "$product" || fail "no uninstall entry"

  local version
  version=$("$wine" "$folder/quorrin-commands.exe" --version | tr -d '\r' | head -n 1)
  [ "$version" = "quorrin-commands v1.0b" ] || fail "installed quorrin-commands says: $version"

  # As Explorer opens a script: through the association. Wine's own lookup
  # sees only the machine's classes, not a user's (Windows merges both), so
  # for the current user the registered command is run as Explorer runs it.
  if [ "$root" = HKLM ]; then
    timeout 60 "$wine" start /unix "$opened"
  else
    local command
    command=$(registry_value "$root\\Software\\Classes\\QuorrinCommandEnumerator.ipt\\shell\\open\\command" |
      sed -n 's/^ *(Default) *REG_SZ *//p')
    command=${command//%1/$(winepath -w "$opened")}
    # Its quoting is the shell's: "PROGRAM" "SCRIPT".
    local words
    eval "words=($command)"
    timeout 60 "$wine" "${words[@]}" &
  fi
  for _ in $(seq 100); do
    window_shown && break
    sleep 0.2
  done
  window_shown || fail "the window did not start for an opened script"
  pgrep -af quorrin-enumerator | grep -qF "$(basename "$opened")" ||
    fail "the window was not given the script: $(pgrep -af quorrin-enumerator)"
  "$wine" taskkill /IM quorrin-enumerator.exe >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    window_shown || break
    sleep 0.2
  done
  window_shown && fail "the window did not close"

  echo "== uninstalling"
  # The uninstaller runs from a copy of itself and returns at once.
  "$wine" "$folder/uninstall.exe" /S || fail "the uninstaller failed"
  wineserver -w
  [ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
  [ ! -e "$menu/$product.lnk" ] || fail "the Start menu entry is left"
  [ -z "$(registry_value "$root\\Software\\Classes\\QuorrinCommandEnumerator.ipt")" ] ||
    fail "the association is left"
  [ -z "$(registry_value "$uninstall" DisplayName)" ] || fail "the uninstall entry is left"
}

drive=$WINEPREFIX/drive_c
check_mode "" HKCU "$drive/users/$user/AppData/Local/Programs/$product" \
  "$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
check_mode /AllUsers HKLM "$drive/Program Files/$product" \
  "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
wineserver -k || true
echo "check_installer: installed, started and uninstalled for the current user and for all users"
