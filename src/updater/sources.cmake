target_sources(lz_core PRIVATE
  updater/UpdateWorker.cpp
)

# The updater's window, shared by the updater program and its tests.
add_library(lz_updater_view STATIC updater/UpdaterWindow.cpp)
target_link_libraries(lz_updater_view PUBLIC lz_platform Qt6::Widgets)
set_target_properties(lz_updater_view PROPERTIES AUTOMOC ON)

# The second executable, "更新.exe", which the main program starts for an update.
add_executable(lanzhou-updater updater/main.cpp)
target_link_libraries(lanzhou-updater PRIVATE lz_updater_view lz_warnings)
set_target_properties(lanzhou-updater PROPERTIES OUTPUT_NAME "更新.exe")

# The main program carries the built updater as the resource ":/updater/更新.exe", so building
# the program builds the updater first.
set(lz_updater_qrc ${CMAKE_CURRENT_BINARY_DIR}/updater/updater.qrc)
set(lz_updater_rcc ${CMAKE_CURRENT_BINARY_DIR}/updater/qrc_updater.cpp)
file(GENERATE OUTPUT ${lz_updater_qrc}
     CONTENT "<RCC><qresource prefix=\"/updater\"><file alias=\"更新.exe\">$<TARGET_FILE:lanzhou-updater></file></qresource></RCC>\n")
add_custom_command(OUTPUT ${lz_updater_rcc}
                   COMMAND Qt6::rcc --name updater --output ${lz_updater_rcc} ${lz_updater_qrc}
                   DEPENDS lanzhou-updater ${lz_updater_qrc}
                   COMMENT "Embedding the updater"
                   VERBATIM)
set_source_files_properties(${lz_updater_rcc} PROPERTIES SKIP_AUTOGEN ON)
target_sources(lz_gui PRIVATE
  updater/UpdaterDeployment.cpp
  ${lz_updater_rcc}
)
