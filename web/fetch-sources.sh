#!/usr/bin/env bash
# Unpacks Debian's source packages of the libraries that the page's build
# compiles to WebAssembly into DIR (under build/), at the versions named
# here, so that every build of the page compiles the same sources. Apt needs
# a deb-src line for them: as root, one for bookworm is added where none is.
set -euo pipefail
dir=$1
packages=(utf8proc=2.8.0-1 uchardet=0.0.7-1)
unpacked=(utf8proc-2.8.0 uchardet-0.0.7)

have_all() {
  for d in "${unpacked[@]}"; do [ -d "$dir/$d" ] || return 1; done
}
have_all && exit 0

sources_known() {
  apt-get source --print-uris "${packages[0]}" > /dev/null 2>&1
}
if ! sources_known; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "fetch-sources: apt has no deb-src line for bookworm; add one (as root) and run apt-get update" >&2
    exit 1
  fi
  cat > /etc/apt/sources.list.d/csvbook-deb-src.sources << 'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  apt-get update > /dev/null
fi
mkdir -p "$dir"
cd "$dir"
apt-get source "${packages[@]}" > apt-source.log 2>&1 || { cat apt-source.log >&2; exit 1; }
have_all
