#!/usr/bin/env bash
# The main job: builds the player and the packer users run, packs sample slides
# into an installer under build/demo/ and runs it under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "demo: installing what is missing (scripts/setup.sh)"
scripts/setup.sh
echo "demo: building the packer, optimised (build/release)"
scripts/build.sh release
echo "demo: building the player (build/win64; libjpeg-turbo for Windows first, once)"
scripts/build.sh win64:diascope
exec python3 scripts/demo.py
