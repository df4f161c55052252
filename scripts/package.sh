#!/usr/bin/env bash
# Builds the release and makes the Debian package quillbrook_<version>-1_<arch>.deb
# in build/release/package/. The package's path is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# CI holds the release build to the warnings too (the "ci" preset, the same
# build folder); a user's compiler may warn where the project's does not, so
# only CI turns them into errors there.
preset=release
if [ "${CI:-}" = true ]; then
  preset=ci
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
# CPack's report is read for the package's name and then shown on standard
# error through the descriptor the script was given: reopening /dev/stderr
# (as tee would) truncates a log file that the output is sent to.
report=$(cpack --config build/release/CPackConfig.cmake)
printf '%s\n' "$report" >&2
package=$(printf '%s\n' "$report" | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
if [ -z "$package" ] || [ ! -f "$package" ]; then
  echo "package.sh: CPack named no package it made" >&2
  exit 1
fi
echo "$package"
