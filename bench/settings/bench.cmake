lz_add_bench(bench_settings_ini SOURCES settings/IniFileBench.cpp LIBS lz_core)
