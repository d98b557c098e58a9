#!/bin/sh
# On a fresh Debian machine: installs what is missing, builds Release into build/, writes the sample page
# and runs the main job on it with the command-line host: the page preprocessed as a photo with the default chain
# (sigma filter, then shadows/highlights), then binarized with the fast binarizer.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target tessel_tool samplepage

"$build/bin/samplepage" "$build/sample.png" >/dev/null
"$build/bin/tessel" run Image.ImagePreprocessor --meta isPhoto=1 --set Defaults=true \
    "$build/sample.png" "$build/sample-preprocessed.png"
"$build/bin/tessel" run Image.FastBinarizer "$build/sample-preprocessed.png" "$build/sample-result.tif"
echo "sample page:  $build/sample.png"
echo "preprocessed: $build/sample-preprocessed.png"
echo "result:       $build/sample-result.tif"
