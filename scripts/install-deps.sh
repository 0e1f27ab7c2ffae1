#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Quiet when all of them are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    clang libclang-rt-14-dev lld      # the fuzz targets and the sanitized build
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev            # the window programs and their tests
    fonts-urw-base35                  # the windows' 8-point sans-serif face (Nimbus Sans)
    libmariadb-dev mariadb-server     # the client library and the private test server
    liblnk-utils                      # lnkinfo reads our shortcut files back in the tests
    ffmpeg                            # a real RealMedia producer for the reader's tests
    valgrind                          # the plug-ins' memory check
    xvfb x11-utils                    # try.sh's test: a virtual display, xwininfo finds the window
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
