# Installs the Debian packages LuMaNo needs that are missing; sourced by scripts/play and scripts/test.

BUILD_PACKAGES="g++ cmake make pkg-config libncurses-dev libsdl2-dev libsdl2-gfx-dev libx11-dev"
TEST_PACKAGES="libgtest-dev tmux python3 python3-pyte procps xvfb openbox x11-apps x11-utils xdotool wmctrl imagemagick xterm
clang-16 libclang-rt-16-dev lintian desktop-file-utils appstream librsvg2-bin"
PACKAGE_PACKAGES="build-essential dpkg-dev debhelper"

install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" < /dev/null
}
