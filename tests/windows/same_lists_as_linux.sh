#!/usr/bin/env bash
# quorrin-commands.exe under Wine prints and saves the same lists as the Linux
# build, line ends aside (CR LF there, LF here), with the same exit status
# and messages, on the project's scripts: the sample, the fuzzer's seeds and
# findings, and generated scripts of every benchmark shape.
#   same_lists_as_linux.sh SOURCE LINUX_BUILD WINE_RUN PREFIX WINDOWS_EXE WORK
set -euo pipefail
source=$1 linux=$2/bin wine_run=$3 prefix=$4 exe=$5 work=$6
rm -rf "$work" && mkdir -p "$work"
cd "$source"

scripts=(docs/sample.ipt tests/fuzz/corpus/* tests/fuzz/regressions/*)
if [ -x "$linux/quorrin-bench-script" ]; then
  for shape in dense sparse nomsg; do
    "$linux/quorrin-bench-script" "$shape" 1 "$work/$shape.ipt"
    scripts+=("$work/$shape.ipt")
  done
fi

failures=0
compare() { # what, the Linux file, the Windows file
  if ! cmp -s "$2" <(sed 's/\r$//' "$3"); then
    echo "differs: $1"
    diff <(head -c 2000 "$2") <(sed 's/\r$//' "$3" | head -c 2000) | head -n 10 || true
    failures=$((failures + 1))
  fi
}
n=0
for script in "${scripts[@]}"; do
  [ -f "$script" ] || continue
  n=$((n + 1))
  for option in "" -n -c --column --json; do
    what="quorrin-commands $option $script"
    set +e
    "$linux/quorrin-commands" $option "$script" >"$work/linux.out" 2>"$work/linux.err"
    linux_status=$?
    "$wine_run" "$prefix" "$exe" $option "$script" >"$work/windows.out" 2>"$work/windows.err"
    windows_status=$?
    set -e
    [ "$linux_status" = "$windows_status" ] ||
      { echo "exit status differs: $what: $linux_status, $windows_status"; failures=$((failures + 1)); }
    compare "$what" "$work/linux.out" "$work/windows.out"
    compare "$what (errors)" "$work/linux.err" "$work/windows.err"
  done
  # Exit 1 when the script holds no command.
  "$linux/quorrin-commands" -o "$work/linux.txt" "$script" || [ $? -eq 1 ]
  "$wine_run" "$prefix" "$exe" -o "$work/windows.txt" "$script" || [ $? -eq 1 ]
  compare "quorrin-commands -o FILE $script" "$work/linux.txt" "$work/windows.txt"
  # Every line of the saved list ends in CR LF.
  if [ "$(grep -a -c $'\r$' "$work/windows.txt")" != "$(wc -l <"$work/windows.txt")" ]; then
    echo "a line without CR LF: quorrin-commands -o FILE $script"
    failures=$((failures + 1))
  fi
done
echo "$n scripts compared, $failures differences"
[ "$n" -gt 0 ] && [ "$failures" -eq 0 ]
