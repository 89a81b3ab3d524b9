lz_add_bench(bench_search_walk SOURCES search/FileNameWalkBench.cpp LIBS lz_core)
