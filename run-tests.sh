#!/usr/bin/env bash
# Builds everything and runs every test: the GoogleTest and JUnit suites (with -Xcheck:jni),
# then all of them again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/deps
cmake --workflow --preset default
cmake --workflow --preset asan
