lz_add_bench(bench_net SOURCES net/NetBench.cpp LIBS lz_core)
target_compile_definitions(bench_net PRIVATE LZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
