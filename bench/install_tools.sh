#!/usr/bin/env bash
# install_tools.sh — installs what the benchmarks need and this machine lacks (Debian, as root).
#   bench/install_tools.sh library   Google Benchmark, to build the micro-benchmarks
#   bench/install_tools.sh tools     hyperfine, pwgen, keepassxc-cli, GNU time, jq and gnuplot,
#                                    for the whole-process comparison and its plot
set -euo pipefail

have() { command -v "$1" >/dev/null 2>&1; }

missing=()
for group in "$@"; do
  case "$group" in
    library)
      # Elsewhere (Homebrew: google-benchmark) CMake finds the library where it was installed.
      if have apt-get && [ ! -f /usr/include/benchmark/benchmark.h ]; then
        missing+=(libbenchmark-dev)
      fi
      ;;
    tools)
      have hyperfine || missing+=(hyperfine)
      have pwgen || missing+=(pwgen)
      have keepassxc-cli || missing+=(keepassxc)
      [ -x /usr/bin/time ] || missing+=(time)
      have jq || missing+=(jq)
      # Without X11: the plot is written as SVG.
      have gnuplot || missing+=(gnuplot-nox)
      ;;
    *)
      echo "install_tools.sh: unknown group '$group' (library or tools)" >&2
      exit 2
      ;;
  esac
done

((${#missing[@]})) || exit 0
if ! have apt-get || [ "$(id -u)" -ne 0 ]; then
  echo "install_tools.sh: please install ${missing[*]} (Debian package names)" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
