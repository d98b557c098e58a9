#!/bin/sh
# On a fresh Debian machine: installs what is missing, builds Release into build/, writes the sample page
# and runs a transformer on it with the command-line host.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target tessel_tool samplepage

"$build/bin/samplepage" "$build/sample.png" >/dev/null
"$build/bin/tessel" run Image.FastBinarizer "$build/sample.png" "$build/sample-result.tif"
echo "sample page: $build/sample.png"
echo "result:      $build/sample-result.tif"
