# Channel routing: Muskingum-Cunge per computation step and cell beside Muskingum per flow and
# subreach, 8-point normal depth per call, modified Puls per flow.
add_executable(bench_channel ${CMAKE_CURRENT_LIST_DIR}/BenchChannel.cpp)
target_link_libraries(bench_channel PRIVATE rivex_core benchmark::benchmark_main)
