# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What scripts/run needs to build the programs; the tests need more.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libcups2-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux strace clang libxml2-utils cups-daemon cups-client
               cups-core-drivers libfann-dev python3 mandoc desktop-file-utils dpkg-dev file lintian
               xterm xvfb x11-apps xfonts-base
               debhelper devscripts autopkgtest appstream pkgconf konsole mlterm foot weston)

# The browser build and its tests: Debian's emscripten (node comes with it), a static
# server, Chromium; npm for the tests' playwright-core, unless the machine has its own.
WEB_PACKAGES=(emscripten python3)
WEB_TEST_PACKAGES=(chromium)

install_web_test_tools() {
  install_missing "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
  command -v npm >/dev/null || install_missing npm
}

install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Install them as root (apt-get install ${missing[*]}) or install sudo, then run this again." >&2
      exit 1
    fi
    sudo="sudo"
  fi
  # Through env, so that sudo, which clears the environment, still passes it on. While
  # another installation (an unattended upgrade) holds the package manager, wait for it.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" update -qq >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
}

# The package of the fuzzer runtime for the clang installed: its name carries clang's major
# version (libclang-rt-N-dev, in older releases part of libclang-common-N-dev).
clang_runtime_package() {
  local major candidate
  major="$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  [ -n "$major" ] || return 0
  for candidate in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
    if apt-cache show "$candidate" >/dev/null 2>&1; then
      echo "$candidate"
      return 0
    fi
  done
}

# Where a build folder holds each program.
program_path() {
  case "$2" in
    dendra) echo "$1/tutor/dendra" ;;
    kemtab) echo "$1/chart/kemtab" ;;
  esac
}

# build DIR [cmake options...]: what the build prints goes to stderr, so that a program
# started after it owns stdout.
build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "${JOBS:-$(nproc)}" >&2
}

# build_site WEB_BUILD DATA_FOLDER: the libraries and both programs in WebAssembly, and
# the site (WEB_BUILD/site) with kemtab's data from DATA_FOLDER (a native build's).
# (site_classroom adds the folder list, the archive module, the offline copy and the rest.)
build_site() {
  local dir="$1" data="$2"
  # This emscripten's tools find their JavaScript modules (acorn) only there.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPROJECT_TESTS=OFF -DPROJECT_BENCH=OFF \
    -DPROJECT_WEB_DATA="$data" "${@:3}" >/dev/null
  cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target site site_classroom
}
