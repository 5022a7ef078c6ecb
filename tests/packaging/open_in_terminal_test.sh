#!/bin/sh
# The menu entries' launcher: which terminal it picks, what it asks that terminal for, and
# (under Xvfb, for each such terminal installed) that the window really is 80 x 25.
#   open_in_terminal_test.sh LAUNCHER
# Exits 77 (skipped) when the fake terminals pass but Xvfb is missing.
set -eu
launcher="$1"
scratch="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Fake terminals that write down how they were called.
mkdir "$scratch/bin"
for name in xterm mlterm konsole some-terminal xfce4-terminal; do
  printf '#!/bin/sh\necho "%s $*" > "%s/called"\n' "$name" "$scratch" >"$scratch/bin/$name"
  chmod +x "$scratch/bin/$name"
done
ln -s "$scratch/bin/mlterm" "$scratch/bin/x-terminal-emulator"

# TERMINAL, then the expected call.
while IFS='|' read -r terminal expected; do
  rm -f "$scratch/called"
  PATH="$scratch/bin:/usr/bin:/bin" TERMINAL="$terminal" "$launcher" kemtab fe
  called="$(cat "$scratch/called" 2>/dev/null || true)"
  [ "$called" = "$expected" ] || fail "TERMINAL=$terminal: called \"$called\", not \"$expected\""
done <<'CASES'
xterm|xterm -geometry 80x25 -e kemtab fe
konsole|konsole -e kemtab fe
some-terminal|some-terminal -e kemtab fe
xfce4-terminal|xfce4-terminal -x kemtab fe
|mlterm -geometry 80x25 -e kemtab fe
not-installed|mlterm -geometry 80x25 -e kemtab fe
CASES

# No terminal at all: a message, and a failure.
mkdir "$scratch/empty"
if PATH="$scratch/empty" /bin/sh "$launcher" kemtab 2>"$scratch/message"; then
  fail "no terminal: the launcher succeeded"
fi
grep -q "no terminal found" "$scratch/message" || fail "no terminal: said \"$(cat "$scratch/message")\""

[ "$failures" -eq 0 ] || exit 1
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: the real terminals are not tried"; exit 77; }

# The real terminals, each on a fresh X server: the size the program finds.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
tried=0
for terminal in xterm urxvt mlterm; do
  command -v "$terminal" >/dev/null || continue
  tried=$((tried + 1))
  rm -f "$scratch/size"
  TERMINAL="$terminal" timeout 20 "$launcher" sh -c "stty size > '$scratch/size'" >/dev/null 2>&1 || true
  size="$(cat "$scratch/size" 2>/dev/null || true)"
  [ "$size" = "25 80" ] || fail "$terminal: the program found \"$size\" (rows columns), not \"25 80\""
done
[ "$tried" -gt 0 ] || { echo "none of xterm, urxvt, mlterm is installed: no real terminal tried"; exit 77; }
[ "$failures" -eq 0 ] && echo "launcher ok ($tried real terminals)"
[ "$failures" -eq 0 ]
