lz_add_bench(bench_memo SOURCES memo/MemoBench.cpp LIBS lz_gui)
