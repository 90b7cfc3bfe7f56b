#!/usr/bin/env bash
# scripts/build.sh release|test : configures and builds into build/<kind>.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release) opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEKUMA_SANITIZE=OFF) ;;
  # The sanitizers' build is optimised for debugging (-Og): it compiles no
  # slower than -O0 and its tests run in a fraction of the time; -g1 keeps
  # the lines and functions a sanitizer's report names.
  test)    opts=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-Og -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1"
                 -DTEKUMA_SANITIZE=ON -DTEKUMA_BENCH=ON) ;;
  *) echo "usage: $0 release|test" >&2; exit 2 ;;
esac
# Paths relative to the tree, so that clones and work trees share one cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# Debug information names the build folder; leaving it out of the hash lets
# every clone share the cache (debuggers then show the first clone's paths).
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "build/$kind" -G Ninja "${opts[@]}" >/dev/null
cmake --build "build/$kind" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
