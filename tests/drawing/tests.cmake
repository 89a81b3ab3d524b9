lz_add_test(test_drawing_core LABEL core SOURCES drawing/GdiObjectLayerTest.cpp LIBS lz_core)
# The object classes over Qt's painting classes, checked by sampling pixels.
lz_add_test(test_drawing_objects LABEL gui SOURCES drawing/GdiObjectsTest.cpp LIBS lz_gui lz_qt_test_main)
