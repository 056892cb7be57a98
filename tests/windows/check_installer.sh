#!/usr/bin/env bash
# The installer under Wine, run silently (/S) in a fresh Wine prefix made
# here: for the current user (its default) and then for all users, each into
# its default folder and into one given with /D. Each time the files, the
# Start menu entry, the .ipt association, the uninstall entry and the
# program folder on PATH must be there (the PATH written whole, however
# long), the installed command-line tool must run, and the uninstaller must
# leave the files and the registry as they were before the install: no
# folder, key, PATH entry or copy of itself left. In the default folders a
# script opened as Explorer opens it (through the association) must start
# the window with that script. Needs a display (the window starts).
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
drive=$WINEPREFIX/drive_c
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
path_value() { # HKCU or HKLM: that PATH's text, as reg prints it
  local key='HKCU\Environment'
  [ "$1" = HKCU ] || key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
  registry_value "$key" Path | sed -n 's/^ *Path *REG_[A-Z_]*SZ *//ip'
}
# What the uninstaller must leave as it found it: the files outside Windows'
# own folder and every key and value of the user's and the machine's
# software and environment, but for the settings that Wine's console and
# Wine itself write as they run.
snapshot() { # file
  (cd "$drive" && find . -path ./windows -prune -o -print | LC_ALL=C sort) >"$1"
  local key part=0
  for key in HKEY_CURRENT_USER 'HKEY_LOCAL_MACHINE\Software' \
    'HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'; do
    part=$((part + 1))
    "$wine" regedit /E "$(winepath -w "$1.$part.reg")" "$key"
    iconv -f UTF-16 -t UTF-8 "$1.$part.reg" | tr -d '\r' |
      awk '/^\[/ { wine = /^\[HKEY_CURRENT_USER\\(Console|Software\\Wine)([]\\])/ } !wine' >>"$1"
    rm "$1.$part.reg"
  done
}
window_shown() {
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""
}

open_as_explorer_does() { # root key
  # Wine's own lookup sees only the machine's classes, not a user's (Windows
  # merges both), so for the current user the registered command is run as
  # Explorer runs it.
  if [ "$1" = HKLM ]; then
    timeout 60 "$wine" start /unix "$opened"
  else
    local command
    command=$(registry_value "$1\\Software\\Classes\\QuorrinCommandEnumerator.ipt\\shell\\open\\command" |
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
  ! window_shown || fail "the window did not close"
}

check_mode() { # options, root key, program folder, Start menu folder
  local options=$1 root=$2 folder=$3 menu=$4
  echo "== installing with '${options}'"
  local before=$work/before after=$work/after path_before
  snapshot "$before"
  path_before=$(path_value "$root")
  # /D=FOLDER comes last and unquoted, as Windows' own shell passes it.
  if [[ $options == */D=* ]]; then
    "$wine" cmd /c "$(winepath -w "$installer") /S $options" || fail "the installer failed"
  else
    # shellcheck disable=SC2086
    "$wine" "$installer" /S $options || fail "the installer failed"
  fi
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

  local version windows_folder
  version=$("$wine" "$folder/quorrin-commands.exe" --version | tr -d '\r' | head -n 1)
  [ "$version" = "quorrin-commands v1.0b" ] || fail "installed quorrin-commands says: $version"

  windows_folder=$(winepath -w "$folder")
  if [[ $options == */NoPath* ]]; then
    [ "$(path_value "$root")" = "$path_before" ] || fail "PATH changed with /NoPath: $(path_value "$root")"
  else
    local expected=$windows_folder
    [ -z "$path_before" ] || expected="$path_before;$windows_folder"
    [ "$(path_value "$root")" = "$expected" ] ||
      fail "PATH is not the old one and the program folder: $(path_value "$root")"
    # Wine cuts a PATH longer than 1024 characters when it makes a process's
    # environment, so only a short one shows the tool found by its name.
    if [ "${#expected}" -lt 900 ]; then
      version=$("$wine" cmd /c quorrin-commands --version | tr -d '\r' | head -n 1)
      [ "$version" = "quorrin-commands v1.0b" ] ||
        fail "quorrin-commands was not found on PATH: $version"
    fi
  fi

  [[ $options == */D=* ]] || open_as_explorer_does "$root"

  echo "== uninstalling"
  # The uninstaller runs from a copy of itself and returns at once.
  "$wine" "$folder/uninstall.exe" /S || fail "the uninstaller failed"
  wineserver -w
  snapshot "$after"
  diff "$before" "$after" >"$work/left" || fail "the uninstaller left a trace:$(printf '\n')$(cat "$work/left")"
}

# A user's PATH longer than NSIS's 1024-character strings, with a name the
# ANSI code page cannot hold.
long_path=$'C:\\\xe6\x97\xa5\xe6\x9c\xac'
for i in $(seq 60); do
  long_path+=";C:\\Tools\\folder-$i"
done
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
[ "${#long_path}" -gt 1024 ] && [ -n "$(path_value HKCU)" ] || fail "could not set a long PATH"

check_mode "" HKCU "$drive/users/$user/AppData/Local/Programs/$product" \
  "$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
check_mode '/D=C:\Quorrin Tools\For Me' HKCU "$drive/Quorrin Tools/For Me" \
  "$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
check_mode /AllUsers HKLM "$drive/Program Files/$product" \
  "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
check_mode '/AllUsers /NoPath /D=C:\QuorrinTools' HKLM "$drive/QuorrinTools" \
  "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
wineserver -k || true
echo "check_installer: installed, started and uninstalled for the current user and for all users, in the default folders and in given ones"
