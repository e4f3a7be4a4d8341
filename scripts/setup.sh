#!/usr/bin/env bash
# Installs every Debian package the client needs to build, run and test.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config
    # the compiler cache every tree compiles through
    ccache
    # the test tree: clang with libFuzzer and the sanitizer runtimes, and lld
    clang-14 libclang-rt-14-dev lld-14
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # framework and client dependencies
    libssl-dev ca-certificates libluajit-5.1-dev libfreetype-dev zlib1g-dev libminizip-dev liblzma-dev
    libphysfs-dev libopenal-dev libvorbis-dev libogg-dev libprotobuf-dev protobuf-compiler
    nlohmann-json3-dev libfmt-dev libasio-dev libstb-dev libqrcodegencpp-dev libutfcpp-dev
    libboost1.81-dev libinih-dev
    # window, GPU and Vulkan path
    libx11-dev libxtst-dev libxcursor-dev libxfixes-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    libvulkan-dev mesa-vulkan-drivers glslang-tools glslang-dev spirv-tools vulkan-validationlayers
    # the TrueType font of the font tests
    fonts-dejavu-core
    # headless display for graphical tests
    xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
