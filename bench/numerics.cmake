# Shared numerics: Akima slopes and values per table point, and the deck preprocessor per card.
add_executable(bench_numerics ${CMAKE_CURRENT_LIST_DIR}/BenchNumerics.cpp)
target_link_libraries(bench_numerics PRIVATE rivex_core hyd_test_support benchmark::benchmark_main)
