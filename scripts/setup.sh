# Shared by scripts/play and scripts/test (sourced, not run): installs the Debian packages the
# build needs and configures and builds the game.
#
#   tb_install_packages       as root, or with sudo where it is available; otherwise prints the
#                             apt-get line to run and stops
#   tb_build DIR BUILD_TYPE [cmake options...]

TB_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

TB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libtinyxml2-dev zlib1g-dev libgtest-dev libbenchmark-dev
  libpango1.0-dev libcairo2-dev
  fonts-noto-color-emoji fonts-dejavu-core fonts-comfortaa fonts-open-sans fonts-roboto
  espeak-ng festival festvox-us-slt-hts sox libsox-fmt-mp3 lame
  xvfb clang clang-format libclang-rt-14-dev
  openjdk-17-jdk-headless
  emscripten node-acorn nodejs libstb-dev chromium python3
)

tb_install_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "scripts: not a Debian system; make sure these are installed: ${TB_PACKAGES[*]}" >&2
    return 0
  fi
  local missing=() p
  for p in "${TB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local line="apt-get install -y --no-install-recommends ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "scripts: these packages are missing; as root, run:" >&2
      echo "  apt-get update && $line" >&2
      exit 1
    fi
    # Without a terminal sudo cannot ask for a password: only go on if it needs none.
    if [ -t 0 ]; then sudo=(sudo); else sudo=(sudo -n); fi
  fi
  echo "scripts: installing ${missing[*]}" >&2
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive $line; then
    echo "scripts: could not install the packages; as root, run:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
  fi
}

tb_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$TB_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir"
}
