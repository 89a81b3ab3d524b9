lz_add_bench(bench_workspace SOURCES workspace/WorkspaceBench.cpp LIBS lz_gui)
target_include_directories(bench_workspace PRIVATE ${PROJECT_SOURCE_DIR}/tests/workspace)
