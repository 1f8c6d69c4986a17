#!/usr/bin/env bash
# An include that runs up the layers fails to compile, not only the IncludeRules test: a file of
# match3/ compiled with match3's own include roots finds its own folder's headers and those of
# the layers below, and not those of scenes/ above it.
#   planted_include.sh COMPILER INCLUDE_DIR...
set -euo pipefail
compiler=$1; shift
flags=(-std=c++20 -fsyntax-only -x c++)
for dir in "$@"; do flags+=("-I$dir"); done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

echo '#include "match3/board_rules.hpp"
#include "shell/pref_keys.hpp"
#include "platform/engine/engine.hpp"' > "$work/below.cpp"
if ! "$compiler" "${flags[@]}" "$work/below.cpp" 2> "$work/below.log"; then
  echo "FAIL: match3/ cannot include its own folder and the layers below:"; cat "$work/below.log"; exit 1
fi

echo '#include "scenes/account_screens.hpp"' > "$work/planted.cpp"
if "$compiler" "${flags[@]}" "$work/planted.cpp" 2> "$work/planted.log"; then
  echo "FAIL: a planted include of scenes/ from match3/ compiled"; exit 1
fi
if ! grep -q "scenes/account_screens.hpp: No such file" "$work/planted.log"; then
  echo "FAIL: the planted include failed for another reason:"; cat "$work/planted.log"; exit 1
fi
echo "ok: match3/ sees its layers and not scenes/"
