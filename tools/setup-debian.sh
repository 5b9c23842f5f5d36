#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   setup-debian.sh run    building and running zem (trans-de-en optional)
#   setup-debian.sh dos    the same plus DOSBox for the DOS programs
#   setup-debian.sh test   everything the tests need (the default)
#   setup-debian.sh bench  the tests' packages plus ripgrep, for the bench target
# Runs apt-get through sudo when not root.
set -euo pipefail
purpose=${1:-test}
base=(cmake make g++ binutils pkg-config libvterm-dev)
case "$purpose" in
  run) need=("${base[@]}") ;;
  dos) need=("${base[@]}" dosbox) ;;
  test|bench) need=("${base[@]}" libgtest-dev libgmock-dev libbenchmark-dev dosbox xvfb
              xdotool x11-utils tmux less python3 trans-de-en dpkg-dev file man-db groff-base
              lintian bash-completion)
    [ "$purpose" = bench ] && need+=(ripgrep) ;;
  *) echo "usage: $0 [run|dos|test|bench]" >&2; exit 2 ;;
esac
# The full dictionary is welcome for running, but not required.
optional=()
case "$purpose" in test|bench) ;; *) optional=(trans-de-en) ;; esac

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t lack < <(missing "${need[@]}")
mapfile -t lack_optional < <(missing "${optional[@]}")
[ ${#lack[@]} -eq 0 ] && [ ${#lack_optional[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && { [ ${#lack[@]} -gt 0 ] || sudo -n true 2>/dev/null; }; then
    as_root=(sudo)
  elif [ ${#lack[@]} -eq 0 ]; then
    exit 0  # only optional packages are missing and we cannot install them
  else
    echo "Missing Debian packages (install them as root): ${lack[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
if [ ${#lack[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get install -y --no-install-recommends "${lack[@]}"
fi
if [ ${#lack_optional[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get install -y --no-install-recommends "${lack_optional[@]}" ||
    echo "Note: could not install ${lack_optional[*]}; using the sample dictionary." >&2
fi
