lz_add_test(test_drawing_core LABEL core SOURCES drawing/GdiObjectLayerTest.cpp LIBS lz_core)
