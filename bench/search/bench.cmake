lz_add_bench(bench_search_walk SOURCES search/FileNameWalkBench.cpp LIBS lz_core)
lz_add_bench(bench_search_result_list SOURCES search/ResultListBench.cpp LIBS lz_gui)
lz_add_bench(bench_search_million_rows SOURCES search/MillionRowsBench.cpp LIBS lz_gui)
