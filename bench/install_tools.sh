#!/usr/bin/env bash
# install_tools.sh — installs what the benchmarks need and this machine lacks (Debian, as root).
#   bench/install_tools.sh library   Google Benchmark, to build the micro-benchmarks
#   bench/install_tools.sh tools     hyperfine, pwgen, keepassxc-cli, GNU time, jq and gnuplot,
#                                    for the whole-process comparison and its plot
set -euo pipefail
source "$(dirname "$0")/../tools/packages.sh"

for group in "$@"; do
  case "$group" in
    library)
      # Elsewhere (Homebrew: google-benchmark) CMake finds the library where it was installed.
      if command -v apt-get >/dev/null 2>&1; then
        need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
      fi
      ;;
    tools)
      need_program hyperfine hyperfine
      need_program pwgen pwgen
      need_program keepassxc-cli keepassxc
      need_file /usr/bin/time time
      need_program jq jq
      # Without X11: the plot is written as SVG.
      need_program gnuplot gnuplot-nox
      ;;
    *)
      echo "install_tools.sh: unknown group '$group' (library or tools)" >&2
      exit 2
      ;;
  esac
done
install_missing install_tools.sh
