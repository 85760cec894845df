#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the server need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
PACKAGES=(
  build-essential cmake ninja-build ccache clang clang-format libclang-rt-14-dev pkg-config
  libboost-dev libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev zlib1g-dev libdeflate-dev libjemalloc-dev libjemalloc2
  libsimpleini-dev libspdlog-dev libcups2-dev cups cups-client cups-bsd
  libfltk1.3-dev fluid libxext-dev libsm-dev libice-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth curl wrk sqlite3 python3
  chromium chromium-driver
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
