#!/usr/bin/env bash
# Compiles every header under engine/ sdk/ game/ app/ on its own: a file holding nothing but its
# #include, checked for syntax with the project's include paths, definitions and warnings, warnings
# as errors. A header that passes needs nothing included before it.
#
# Headers are checked in parallel (JOBS, default: every core). The first one that fails stops the
# run: its name and the compiler's messages are printed and the script exits non-zero.
#
# A header whose compiler, flags and included files (names and contents) are those of a header
# that passed in the last successful run is not compiled again (the record is build/header-check; NO_CACHE=1 compiles
# everything).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${JOBS:-$(nproc)}"
cxx="${CXX:-g++}"

# The warning set every target of ours builds with (cmake/Warnings.cmake), in its order.
mapfile -t warnings < <(grep -o -- '-W[A-Za-z0-9=+-]*' cmake/Warnings.cmake | grep -vx -- -Werror | awk '!seen[$0]++')
# Definitions the top-level CMakeLists.txt gives every target (in a debug build), and those of the
# logging libraries.
version="$(sed -n 's/^project(tidefire VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
defines=(-DTIDEFIRE_VERSION="\"$version\"" -DTIDEFIRE_SOURCE_ASSETS="\"$root/assets\"" -DTIDEFIRE_DEBUG_BUILD=1
         -DFMT_SHARED)
read -r -a extra <<<"$(pkg-config --cflags-only-other spdlog)"
defines+=("${extra[@]}")
# The project root, and the libraries whose headers live in folders of their own, as system folders
# (their own warnings are not ours).
includes=(-I"$root")
for flag in $(pkg-config --cflags-only-I sdl2 stb bullet epoxy); do includes+=(-isystem "${flag#-I}"); done

flags=(-std=c++20 "${includes[@]}" "${defines[@]}" "${warnings[@]}" -Werror)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The compiler reads the flags from a response file, with its own quoting: a backslash before every
# character that would split or quote.
export CHECK_HEADERS_FLAGS="$scratch/flags" CHECK_HEADERS_CXX="$cxx" CHECK_HEADERS_PASSED="$scratch/passed"
for flag in "${flags[@]}"; do printf '%s\n' "$flag" | sed 's/[\\"'"'"' ]/\\&/g'; done >"$CHECK_HEADERS_FLAGS"
mkdir -p "$CHECK_HEADERS_PASSED"
cache="$root/build/header-check"
if [ "${NO_CACHE:-0}" = 1 ]; then export CHECK_HEADERS_CACHE=""; else export CHECK_HEADERS_CACHE="$cache"; fi
# What a cached pass depends on besides the preprocessed text.
{ "$cxx" --version; cat "$CHECK_HEADERS_FLAGS"; } >"$scratch/setup"
export CHECK_HEADERS_SETUP="$scratch/setup"

check_one() {
  local header="$1" key out
  if [ -n "$CHECK_HEADERS_CACHE" ]; then
    # The compiler, the flags, and the names and contents of every file the header brings in.
    local files
    files="$(printf '#include "%s"\n' "$header" |
             "$CHECK_HEADERS_CXX" @"$CHECK_HEADERS_FLAGS" -M -MT - -x c++ - 2>/dev/null | tr -s ' \\' '\n\n' |
             grep -vx -e '-:' -e '')" || files=""
    key="$({ cat "$CHECK_HEADERS_SETUP"; printf '%s\n' "$header" "$files"; xargs -r cat <<<"$files" 2>/dev/null
           } | sha1sum | cut -d' ' -f1)"
    if [ -e "$CHECK_HEADERS_CACHE/$key" ]; then
      : >"$CHECK_HEADERS_PASSED/$key"
      return 0
    fi
  fi
  if ! out="$(printf '#include "%s"\n' "$header" |
              "$CHECK_HEADERS_CXX" @"$CHECK_HEADERS_FLAGS" -fsyntax-only -x c++ - 2>&1)"; then
    printf 'check-headers: %s does not compile on its own\n%s\n' "$header" "$out" >&3
    exit 255  # xargs starts nothing more
  fi
  [ -z "$CHECK_HEADERS_CACHE" ] || : >"$CHECK_HEADERS_PASSED/$key"
}
export -f check_one

count="$(find engine sdk game app -name '*.h' | wc -l)"
# xargs' own note about the stop goes nowhere; the failing header's report goes to fd 3 (stderr).
if ! find engine sdk game app -name '*.h' -print0 | sort -z |
    xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' check_one 3>&2 2>/dev/null; then
  exit 1
fi
# The record keeps this run's passes only.
if [ -n "$CHECK_HEADERS_CACHE" ]; then
  rm -rf "$cache"
  mkdir -p "$(dirname "$cache")"
  mv "$CHECK_HEADERS_PASSED" "$cache"
fi
echo "check-headers: all $count headers compile on their own"
