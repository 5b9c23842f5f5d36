#!/usr/bin/env bash
# Builds zem and starts it on the bundled dictionary in this terminal:
#   ./run.sh        the native zem (needs a terminal of at least 80x25)
#   ./run.sh dos    the DOS build ZEM.COM in a DOSBox window
# With Debian's trans-de-en installed (the script installs it where it can),
# the full converted German-English list is used, else the sample.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-host}
tools/setup-debian.sh "$([ "$mode" = dos ] && echo dos || echo run)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zem dictconv dos >/dev/null

run=build/run
mkdir -p "$run"
cp data/syshelp.Hlp data/HANDBUCH.TXT build/dos/ZEM.COM build/dos/ZEMTSR.COM "$run"/
if [ -r /usr/share/trans/de-en ]; then
  if [ ! -s "$run/DEEN.DIC" ]; then
    # quiet unless it fails
    out=$(build/tools/dictconv /usr/share/trans/de-en "$run/DEEN.DIC" 2>&1) || {
      echo "$out" >&2
      exit 1
    }
  fi
  printf 'DEEN.DIC\r\n' > "$run/ZEM.CFG"
else
  cp data/ZEM.DIC data/ZEM.CFG "$run"/
fi

cd "$run"
if [ "$mode" = dos ]; then
  exec dosbox -c "mount c \"$PWD\"" -c "c:" -c "ZEM.COM"
fi
exec ../host/zem
