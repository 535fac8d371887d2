# Runoff benchmarks: convolution of excess with a unit graph beside the bare double loop, and
# Green-Ampt loss per interval.
add_executable(bench_runoff ${CMAKE_CURRENT_LIST_DIR}/BenchRunoff.cpp)
target_link_libraries(bench_runoff PRIVATE rivex_core benchmark::benchmark_main)
