#!/usr/bin/env bash
# Builds the default preset and runs the example client: a small flood study through every
# library (design storm, excess, unit hydrograph, baseflow, reach routing, kinematic-wave
# transform; a culvert rating; coordinates through GCTP; an XMRG radar grid; an orthophoto tile).
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/deps
cmake --preset default
cmake --build --preset default
cmake --build --preset default --target run_example
