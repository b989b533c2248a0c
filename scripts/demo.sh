#!/usr/bin/env bash
# The main job: builds the player and the packer, packs sample slides into an
# installer under build/demo/ and runs it under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh native win64
exec python3 scripts/demo.py
