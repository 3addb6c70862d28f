#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the benchmarks need
# and is not yet on this machine. Every name is a real Debian package name, checked with
# dpkg-query: when everything is installed the script exits at once, without apt-get or sudo
# (so it works offline and never asks for a password on a complete machine).
set -euo pipefail

# One package per line.
packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    clang-format
    qt6-base-dev
    qt6-base-dev-tools
    qt6-svg-dev
    libpugixml-dev
    libcurl4-openssl-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    valgrind
    python3
    xdg-utils
    xvfb
    libxcb1-dev
    xauth
    openbox
    fonts-dejavu-core
    poppler-utils
    python3
    atftpd
    libwrap0
    curl
    atftp
    busybox
    tftp-hpa
    clang
    libclang-rt-14-dev
    chromium
    g++-mingw-w64-x86-64-posix
    wine
    wine64
    zip
    googletest
    dpkg-dev
)

# tftpd-hpa, a second real TFTP peer for the tests, conflicts with atftpd as a package: it is
# unpacked (not installed) into this folder, where tests/support/AtftpdServer.h finds it.
peers_dir=/opt/tessaron-peers

installed() {
    dpkg-query -W -f='${db:Status-Abbrev}\n' "$1" 2>/dev/null | grep -q '^ii'
}

missing=()
for p in "${packages[@]}"; do
    if ! installed "$p"; then
        missing+=("$p")
    fi
done

have_tftpd_hpa() {
    [ -x "$peers_dir/tftpd-hpa/usr/sbin/in.tftpd" ]
}

# pugixml's source package, for the Windows build (cmake/WindowsDependencies.cmake): unpacked
# with `apt-get source`, which needs a deb-src entry for the mirror the system already uses.
pugixml_dir=/opt/tessaron-windows/pugixml
have_pugixml_source() {
    [ -f "$pugixml_dir/src/pugixml.cpp" ]
}

if [ ${#missing[@]} -eq 0 ] && have_tftpd_hpa && have_pugixml_source; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! have_tftpd_hpa; then
    echo "Unpacking tftpd-hpa into $peers_dir/tftpd-hpa"
    download="$(mktemp -d)"
    chmod 755 "$download"
    (cd "$download" && apt-get download tftpd-hpa)
    "${sudo_cmd[@]}" mkdir -p "$peers_dir/tftpd-hpa"
    "${sudo_cmd[@]}" dpkg -x "$download"/tftpd-hpa_*.deb "$peers_dir/tftpd-hpa"
    rm -rf "$download"
    have_tftpd_hpa || { echo "tftpd-hpa could not be unpacked" >&2; exit 1; }
fi

if ! have_pugixml_source; then
    echo "Unpacking pugixml's source package into $pugixml_dir"
    if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        # The same mirrors and suites as the binary entries, for sources: from the deb822 file
        # of a newer installation, or from the one-line entries of sources.list.
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -n 's/^Types: *deb$/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' \
                /etc/apt/sources.list.d/debian.sources |
                "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/tessaron-deb-src.sources >/dev/null
        else
            sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
                "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/tessaron-deb-src.list >/dev/null
        fi
    fi
    # The index of the sources, also where the entry was there but never fetched.
    if ! apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package: pugixml'; then
        "${sudo_cmd[@]}" apt-get update
    fi
    download="$(mktemp -d)"
    chmod 755 "$download"
    (cd "$download" && apt-get source --download-only pugixml && dpkg-source -x pugixml_*.dsc unpacked)
    "${sudo_cmd[@]}" mkdir -p "$(dirname "$pugixml_dir")"
    "${sudo_cmd[@]}" rm -rf "$pugixml_dir"
    "${sudo_cmd[@]}" cp -r "$download/unpacked" "$pugixml_dir"
    rm -rf "$download"
    have_pugixml_source || { echo "pugixml's source could not be unpacked" >&2; exit 1; }
fi

still_missing=()
for p in "${missing[@]}"; do
    if ! installed "$p"; then
        still_missing+=("$p")
    fi
done
if [ ${#still_missing[@]} -ne 0 ]; then
    echo "Still not installed after apt-get: ${still_missing[*]}" >&2
    exit 1
fi
