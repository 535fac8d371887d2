# Image benchmark: scene reads of a large GeoTIFF through the image bridge, timed from Java beside
# GDAL's own read of the same window and the copy floor of the bridge's design (test-only natives
# over GDAL's C API and the image kit's thread count) in the same run. The images (bench-data/ in
# the build folder) are made by bench/run.sh before it runs `bench_orthoview`.
find_package(GDAL CONFIG REQUIRED)
hyd_jni_library(orthoViewBenchProbe SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OrthoViewProbe.cpp LINK orthoview_core)
set(images ${CMAKE_BINARY_DIR}/bench-data/ortho10k-raw.tif:${CMAKE_BINARY_DIR}/bench-data/ortho10k-jpeg.tif)
# The scene holders are the example client's: any class with the field names serves the bridge.
hyd_java_program(orthoview_timing SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OrthoViewTiming.java
  ${PROJECT_SOURCE_DIR}/examples/com/mrsid/SceneRequest.java ${PROJECT_SOURCE_DIR}/examples/com/mrsid/SceneResult.java
  MAIN OrthoViewTiming LIB OrthoView RUN bench_orthoview JVM_ARGS -Dorthoview.images=${images}
  COMMENT "Timing scene reads through the image bridge beside GDAL's")
add_dependencies(bench_orthoview orthoViewBenchProbe)
