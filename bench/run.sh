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

# Kinematic wave: a reach over 10^3 to 10^5 intervals and a five-element subbasin over 1, 3 and
# 9 days; ns per router step and grid node stays flat when the cost is linear in steps x nodes.
cmake --build --preset default --target bench_kwave
"$build/bench/bench_kwave" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Shared numerics: Akima slopes and values, and the deck preprocessor per card.
cmake --build --preset default --target bench_numerics
"$build/bench/bench_numerics" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Channel routing: Muskingum-Cunge per computation step and cell beside Muskingum per flow and
# subreach, 8-point normal depth per call, modified Puls per flow.
cmake --build --preset default --target bench_channel
"$build/bench/bench_channel" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Runoff: convolution against the bare double loop (ns per excess value x ordinate), and
# Green-Ampt loss per interval.
cmake --build --preset default --target bench_runoff
"$build/bench/bench_runoff" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$tmp/runoff.json" --benchmark_out_format=json
echo
python3 - "$tmp/runoff.json" <<'PY'
import json, re, sys

conv, minimal = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    m = re.match(r"BM_(\w+)/excess:(\d+)/ordinates:(\d+)", b["name"])
    if m:
        key = (int(m.group(2)), int(m.group(3)))
        (conv if m.group(1) == "convoluteunitgraph2" else minimal)[key] = b["ns_per_excess_ordinate"]
    elif b["name"].startswith("BM_lossgreenampt"):
        print(f"Green-Ampt: {b['ns_per_interval']:.2f} ns per interval")

print("ns per excess value x ordinate")
print(f"{'excess':>9} {'ordinates':>9} {'minimal':>9} {'routine':>9} {'routine/minimal':>15}")
for key in sorted(conv, key=lambda k: (k[1], k[0])):
    r, mn = conv[key], minimal.get(key)
    print(f"{key[0]:>9} {key[1]:>9} {mn if mn else 0:9.3f} {r:9.3f} {r / mn if mn else 0:15.2f}")
PY

# Utility library: 10^5 points through the GCTP loop, GCTP itself and PROJ; the 1,000 x 1,000
# grids through the readers, GDAL and a raw read with byte swap; then the same through the
# bridges from Java (the readers' trace lines are left out).
cmake --build --preset default --target bench_xolutil_grid xolutil_bridge_timing
"$build/bench/bench_xolutil_grid" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$tmp/xolutil.json" --benchmark_out_format=json
cmake --build --preset default --target bench_xolutil_bridge | grep -E '^(#|result)' | tee "$tmp/xolutil-bridge.txt"
echo

python3 - "$tmp/xolutil.json" "$tmp/xolutil-bridge.txt" <<'PY'
import json, sys

rate = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].removeprefix("BM_")
        rate[name] = b.get("points_per_s") or b.get("cells_per_s")
for line in open(sys.argv[2]):
    f = line.split()
    if len(f) == 4 and f[0] == "result":
        rate[f[1]] = float(f[3])

def row(label, name, base):
    r, b = rate.get(name), rate.get(base)
    ratio = f"{b / r:.2f}" if r and b else "-"
    print(f"{label:<34} {r / 1e6 if r else float('nan'):>12.2f} {ratio:>10}  ({base})")

print(f"{'':<34} {'M per s':>12} {'time ratio':>10}")
row("GCTP called directly", "GctpDirect", "GctpDirect")
row("GCTP loop of the bridge", "GctpTransformPoints", "GctpDirect")
row("GCTP bridge from Java", "gctp_bridge", "GctpDirect")
row("PROJ proj_trans", "ProjTrans", "GctpDirect")
row("XMRG raw read, byte swap", "XmrgRaw", "XmrgRaw")
row("XMRG reader", "XmrgReader", "XmrgRaw")
row("XMRG bridge from Java", "xmrg_bridge", "XmrgRaw")
row("XMRG through GDAL", "XmrgGdal", "XmrgRaw")
row("netCDF raw read, byte swap", "NetcdfRaw", "NetcdfRaw")
row("netCDF library alone", "NetcdfLibrary", "NetcdfRaw")
row("netCDF reader", "NetcdfReader", "NetcdfRaw")
row("netCDF reader against the library", "NetcdfReader", "NetcdfLibrary")
row("netCDF bridge from Java", "netcdf_bridge", "NetcdfRaw")
row("netCDF through GDAL", "NetcdfGdal", "NetcdfRaw")
PY

# Image scenes: 10,000 x 10,000 tiled RGB GeoTIFFs with overviews, uncompressed and JPEG (as
# orthophotos come), made once per build folder from a small smooth texture that GDAL
# interpolates up; then 2,000 x 2,000 scenes at magnification 1 and 0.25 through the bridge
# beside the copy floor of its design and GDAL's RasterIO of the same windows, on the kit's
# decoding threads and on one, served from GDAL's block cache and decoded anew.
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
# A block cache far smaller than the images and large enough for each reader's repeated window
# (the moving window empties it before each read).
GDAL_CACHEMAX=64 cmake --build --preset default --target bench_orthoview
