# Culvert benchmarks: the flow solver called directly, and the same culverts timed from Java
# through the bridge. The solver has no counters; the direct benchmark wraps the property
# routine and the inlet-control routine at link time to count property evaluations and trials.
add_executable(bench_culvert ${CMAKE_CURRENT_LIST_DIR}/BenchCulvert.cpp)
target_link_libraries(bench_culvert PRIVATE sluice_core hyd_test_support benchmark::benchmark_main)
target_link_options(bench_culvert PRIVATE
  "LINKER:--wrap=_ZN6sluice8c_hydparEffRKNS_13clvrt_i_strucERNS_12c_prop_strucE"
  "LINKER:--wrap=_ZN6sluice7c_inletERKNS_11f_log_strucERKNS_11cuv_c_strucERKNS_13clvrt_i_strucERNS_13clvrt_c_strucERNS_12c_crit_strucERNS_12c_flag_strucE")

# The culvert holder is the example client's: any class with the field names serves the bridge.
hyd_java_program(culvert_bridge_timing SOURCE ${CMAKE_CURRENT_LIST_DIR}/CulvertBridgeTiming.java
  ${PROJECT_SOURCE_DIR}/examples/libSluice/Culvert.java
  MAIN CulvertBridgeTiming LIB jniLibSluice RUN bench_culvert_bridge
  COMMENT "Timing culvert computations through the bridge")
