#!/usr/bin/env bash
# Builds the default preset and runs the example client (Muskingum routing of a storm through
# three subreaches, SCS curve-number excess).
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/deps
cmake --preset default
cmake --build --preset default
cmake --build --preset default --target run_example
