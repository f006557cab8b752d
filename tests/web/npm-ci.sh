#!/usr/bin/env bash
# Installs the page test's node modules, as the committed lockfile pins
# them, into DIR (under build/): only where they are missing or the lockfile
# has changed since. puppeteer-core downloads no browser; the test drives
# Debian's chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if [ -d "$dir/node_modules/puppeteer-core" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund --ignore-scripts
