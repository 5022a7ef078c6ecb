#!/bin/sh
# The manual's links once installed: BUILD installed into a scratch prefix, every link of every
# .md page under share/ checked; then the files over 4 kB under share/doc compressed as a Debian
# packager does (dh_compress leaves the copyright file and pictures), and checked again.
#   installed_links.sh BUILD MANUAL_FIGURES
set -eu
build="$1"
checker="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null
"$checker" --links "$root/usr/share"
[ -f "$root/usr/share/doc/dendra-kemtab/docs/README.md" ] || { echo "share/doc/dendra-kemtab/docs leads to no manual"; exit 1; }
find "$root/usr/share/doc" -type f -size +4k ! -name copyright ! -name '*.svg' ! -name '*.png' ! -name '*.gz' \
  -exec gzip -9n {} +
"$checker" --links "$root/usr/share"
