#!/bin/sh
# Installs the Debian packages that building and testing need, only those missing.
# Installing needs root: run as root, or with sudo at hand.
set -eu

packages="cmake ninja-build g++ make pkg-config libgtest-dev libbenchmark-dev libpng-dev libtiff-dev libjpeg-dev
libopencv-core-dev libopencv-imgproc-dev libleptonica-dev"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -z "$missing" ]; then
    exit 0
fi

as_root=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: missing packages:$missing; run this script as root to install them" >&2
        exit 1
    fi
    as_root="sudo"
fi
echo "install-deps: installing$missing"
$as_root apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y --no-install-recommends $missing
