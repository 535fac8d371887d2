# ---------------------------------------------------------------------------------------------
# Utility library benchmarks: 10^5 points through the GCTP loop beside GCTP called directly and
# PROJ's proj_trans; 1,000 x 1,000 XMRG and netCDF grids through the readers beside GDAL and a
# raw read with byte swap; and the same through the bridges, timed from Java. PROJ and GDAL are
# comparisons only (libproj-dev, libgdal-dev). GCTP's include folder stays off every path here:
# its proj.h would shadow PROJ's.
# ---------------------------------------------------------------------------------------------
set(HYD_XOLUTIL_BENCH_DATA ${CMAKE_BINARY_DIR}/bench/xolutil-data)
# PROJ and GDAL come with .ci/deps (libproj-dev, libgdal-dev).
find_package(PROJ CONFIG REQUIRED)
find_package(GDAL CONFIG REQUIRED)
add_executable(bench_xolutil_grid BenchXolUtilGrid.cpp BenchXolUtilProj.cpp BenchXolUtilGdal.cpp)
target_link_libraries(bench_xolutil_grid PRIVATE xolutil_core PROJ::proj GDAL::GDAL benchmark::benchmark_main)
target_compile_definitions(bench_xolutil_grid PRIVATE HYD_GCTP_DATA="${HYD_GCTP_DATA}"
                           HYD_XOLUTIL_BENCH_DATA="${HYD_XOLUTIL_BENCH_DATA}")

hyd_java_program(xolutil_bridge_timing SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/XolUtilBridgeTiming.java
  MAIN XolUtilBridgeTiming LIB xolUtil RUN bench_xolutil_bridge
  JVM_ARGS -Dhyd.gctpdata=${HYD_GCTP_DATA} -Dhyd.benchdata=${HYD_XOLUTIL_BENCH_DATA}
  COMMENT "Timing the coordinate transformation and the grid readers through the bridges")
