# Tests of the packaged tools, one file per tool folder.
foreach(app common screenshot ocr finder resizer sheet)
  include(${CMAKE_CURRENT_LIST_DIR}/${app}/tests.cmake OPTIONAL)
endforeach()
