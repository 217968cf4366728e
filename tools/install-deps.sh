#!/usr/bin/env bash
# Installs the Debian packages Marbleway builds, runs and tests with. Safe to run again:
# it only asks apt for what is missing. Needs root, or sudo. --web adds what the browser build
# (tools/web.sh) needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libbullet-dev libimgui-dev
  nlohmann-json3-dev libglm-dev libspdlog-dev libstb-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth ccache
  clang-format clang-tidy
)
# The browser build: the compiler, the tools that unpack source packages, and the browser of its test.
web_packages=(emscripten dpkg-dev python3 chromium libfmt-dev)
[ "${1:-}" = "--web" ] && packages+=("${web_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
