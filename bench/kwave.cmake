# Kinematic-wave benchmarks: reach routing over 10^3 to 10^5 intervals and the transform of a
# five-element subbasin; the router's steps and grid nodes are counted through a link-time
# wrapper of kwavefinitediffrouter (its linker name below).
add_executable(bench_kwave ${CMAKE_CURRENT_LIST_DIR}/BenchKWave.cpp)
target_link_libraries(bench_kwave PRIVATE rivex_core benchmark::benchmark_main)
target_link_options(bench_kwave PRIVATE
  "LINKER:--wrap=_ZN5rivex21kwavefinitediffrouterEdiN5views3VecIdEES2_RiiNS1_IKdEES5_iS5_S5_iRdS6_dS6_S6_dbdddiS5_S2_dS6_S6_S3_NS0_4TextE")
