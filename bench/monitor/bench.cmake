# One full sample of the monitor strip against the real /proc files.
lz_add_bench(bench_monitor_sample SOURCES monitor/MonitorSampleBench.cpp LIBS lz_platform)
# The open strip's processor cost at rest; run under an X server (Xvfb :72 &; DISPLAY=:72).
lz_add_bench(bench_monitor_idle SOURCES monitor/MonitorIdleBench.cpp LIBS lz_gui)
