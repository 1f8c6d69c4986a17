#!/usr/bin/env bash
# Installs puppeteer-core into tests/web/node_modules exactly as package-lock.json pins it; again
# only when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.installed-lock 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock
fi
