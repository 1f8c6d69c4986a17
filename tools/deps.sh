#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Safe to run again; uses sudo when not root. Usage: tools/deps.sh [--test | --web | --bench]
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libssl-dev libsodium-dev libboost-dev
  libsqlite3-dev libpq-dev libbox2d-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libpng-dev libsdl2-image-dev
  fonts-noto-core fonts-dejavu-core
)
# The web game (tools/web.sh): emscripten, apt's source tools, node for emscripten's own tools.
web=(emscripten dpkg-dev)
case "${1:-}" in
  --test) packages+=(postgresql xvfb xauth wrk systemd chromium "${web[@]}") ;;
  --web) packages+=("${web[@]}") ;;
  # The benches (bench/*.sh): a virtual X screen with its damage reports, wrk, PostgreSQL.
  --bench) packages+=(postgresql xvfb xauth wrk libxdamage-dev) ;;
esac
# Node and npm may come from elsewhere than Debian (a newer node bundles npm); only missing ones
# are installed.
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--web" ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
