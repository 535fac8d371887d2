#!/usr/bin/env bash
# Builds the default preset, runs the routine benchmark and the bridge timing, and sets the
# bridge's cost per flow and subreach against the routine's.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default
cmake --build --preset default --target bench_muskingum bridge_timing
build=build/default
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Medians of five repetitions on both sides: a shared machine is noisy.
"$build/bench/bench_muskingum" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$tmp/routine.json" --benchmark_out_format=json
echo
cmake --build --preset default --target bench_bridge | tee "$tmp/bridge.txt"
echo

python3 - "$tmp/routine.json" "$tmp/bridge.txt" <<'PY'
import json, re, sys

routine, minimal = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    m = re.match(r"BM_(\w+)/flows:(\d+)/subreaches:(\d+)", b["name"])
    if m and b.get("aggregate_name") == "median":
        key = (int(m.group(2)), int(m.group(3)))
        (routine if m.group(1) == "routemuskingum" else minimal)[key] = b["ns_per_flow_subreach"]

bridge = {}
for line in open(sys.argv[2]):
    f = line.split()
    if len(f) == 4 and all(re.fullmatch(r"[\d.]+", x) for x in f):
        bridge[(int(f[0]), int(f[1]))] = float(f[3])

print("ns per flow x subreach")
print(f"{'flows':>9} {'subreaches':>10} {'minimal':>9} {'routine':>9} {'bridge':>9} "
      f"{'routine/minimal':>15} {'bridge/routine':>14}")
for key in sorted(routine, key=lambda k: (k[1], k[0])):
    r, mn, br = routine[key], minimal.get(key), bridge.get(key)
    cell = lambda v: f"{v:9.3f}" if v is not None else f"{'-':>9}"
    ratio = lambda a, b: f"{a / b:.2f}" if a is not None and b else "-"
    print(f"{key[0]:>9} {key[1]:>10} {cell(mn)} {cell(r)} {cell(br)} {ratio(r, mn):>15} {ratio(br, r):>14}")
PY

# Culverts: the solver per call directly (with trials and property evaluations per call), then
# the same culverts through the bridge.
cmake --build --preset default --target bench_culvert culvert_bridge_timing
"$build/bench/bench_culvert" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
cmake --build --preset default --target bench_culvert_bridge

# Shared numerics: Akima slopes and values, and the deck preprocessor per card.
cmake --build --preset default --target bench_numerics
"$build/bench/bench_numerics" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Image scenes: 10,000 x 10,000 tiled RGB GeoTIFFs with overviews, uncompressed and JPEG (as
# orthophotos come), made once per build folder from a small smooth texture that GDAL
# interpolates up; then 2,000 x 2,000 scenes at magnification 1 and 0.25 through the bridge
# beside GDAL's RasterIO of the same windows.
images=$build/bench-data
if [ ! -f "$images/ortho10k-raw.tif" ] || [ ! -f "$images/ortho10k-jpeg.tif" ]; then
  mkdir -p "$images"
  python3 - "$tmp/texture.ppm" <<'PY'
import math, sys
n = 250
rows = bytearray()
for y in range(n):
    for x in range(n):
        rows += bytes((int(127 + 120 * math.sin(x / 7.0 + c) * math.cos(y / 11.0 - c)) for c in (0.0, 1.3, 2.6)))
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (n, n) + rows)
PY
  for kind in raw jpeg; do
    co=(-co TILED=YES)
    ovr=()
    if [ $kind = jpeg ]; then
      co+=(-co COMPRESS=JPEG -co PHOTOMETRIC=YCBCR)
      ovr=(--config COMPRESS_OVERVIEW JPEG --config PHOTOMETRIC_OVERVIEW YCBCR)
    fi
    gdal_translate -q -of GTiff -outsize 10000 10000 -r bilinear -a_srs EPSG:32615 \
      -a_ullr 500000 4210000 510000 4200000 "${co[@]}" "$tmp/texture.ppm" "$tmp/ortho.tif"
    gdaladdo -q "${ovr[@]}" -r average "$tmp/ortho.tif" 2 4 8 16
    mv "$tmp/ortho.tif" "$images/ortho10k-$kind.tif"
  done
fi
# A block cache far smaller than the images, so that a moving window decodes every read.
GDAL_CACHEMAX=64 cmake --build --preset default --target bench_orthoview
