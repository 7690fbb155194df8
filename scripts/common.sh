# What the scripts share. Sourcing this file sets $root to the top of the checkout.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# On Debian, installs those of the packages that are missing. Elsewhere, names them.
require_packages() {
  if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "This needs your system's counterparts of these Debian packages: $*"
    return
  fi
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status} ' "$package" 2>/dev/null) =~ (^| )installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0

  echo "Installing the missing packages: ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET]: sets up what the CMake preset needs, and builds it in build/PRESET.
build() {
  local packages=(g++ make cmake)
  case $1 in
    release) packages+=(libgtest-dev) ;;
    sanitize) packages+=(libgtest-dev clang libclang-rt-dev) ;;
    i386) packages+=(googletest g++-multilib qemu-user) ;;
    lint) packages+=(libgtest-dev clang clang-format clang-tidy) ;;
  esac
  require_packages "${packages[@]}"
  (cd "$root" && cmake --preset "$1" && cmake --build --preset "$1" -j "$(nproc)" ${2:+--target "$2"})
}
