# Packs every tool built in this tree into its archive and gives the archives to the panel as
# Qt resources under ":/tools/<archive>". A tool that is not part of this build is simply not
# carried: the panel's deployment skips an archive it does not have.
#
# Build order: a tool changes -> its archive is packed again -> the resource blob is rebuilt ->
# the panel links again. Nothing else is rebuilt.

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/packer ${CMAKE_CURRENT_BINARY_DIR}/packer)

set(lz_packages_dir ${CMAKE_BINARY_DIR}/packages)
file(MAKE_DIRECTORY ${lz_packages_dir})
set(lz_packed_archives "")
set(lz_packed_files "")

# lz_pack_tool(<archive.zip> TARGETS <main> [<more> ...] [PACKAGE_DIR <dir>])
# The main target must exist; further targets are packed when they exist. Files under
# PACKAGE_DIR go into the archive beside the executables under their relative paths.
function(lz_pack_tool archive)
  cmake_parse_arguments(P "" "PACKAGE_DIR" "TARGETS" ${ARGN})
  list(GET P_TARGETS 0 main)
  if(NOT TARGET ${main})
    return()
  endif()
  set(args "")
  set(deps "")
  foreach(t ${P_TARGETS})
    if(TARGET ${t})
      list(APPEND args "$<TARGET_FILE_NAME:${t}>=$<TARGET_FILE:${t}>")
      list(APPEND deps ${t} $<TARGET_FILE:${t}>)
    endif()
  endforeach()
  if(P_PACKAGE_DIR AND IS_DIRECTORY ${P_PACKAGE_DIR})
    file(GLOB_RECURSE extra CONFIGURE_DEPENDS LIST_DIRECTORIES false ${P_PACKAGE_DIR}/*)
    list(APPEND args --tree ${P_PACKAGE_DIR})
    list(APPEND deps ${extra})
  endif()
  set(out ${lz_packages_dir}/${archive})
  add_custom_command(OUTPUT ${out}
                     COMMAND lz-packer ${out} ${args}
                     DEPENDS lz-packer ${deps}
                     COMMENT "Packing ${archive}"
                     VERBATIM)
  set(lz_packed_archives ${lz_packed_archives} ${archive} PARENT_SCOPE)
  set(lz_packed_files ${lz_packed_files} ${out} PARENT_SCOPE)
endfunction()

# The package table: archive, executables, files beside them.
lz_pack_tool(doziz.zip TARGETS doziz PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/screenshot/package)
lz_pack_tool(resizer.zip TARGETS resizer resizer-cli PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/resizer/package)
# Unpacked straight into "file/": the archive holds the executable alone.
lz_pack_tool(Tabvelo.zip TARGETS tabvelo)
lz_pack_tool(dedud.zip TARGETS dedud PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/ocr/package)
lz_pack_tool(Everything.zip TARGETS everything PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/finder/package)

# Tests ask which archives this build carries.
set_property(GLOBAL PROPERTY LZ_PACKED_ARCHIVES "${lz_packed_archives}")

# One binary resource file with every archive (stored, they are compressed already) and the
# list of what is carried, linked into the panel as it is and registered at start.
set(lz_packages_list ${lz_packages_dir}/packages.txt)
string(REPLACE ";" "\n" lz_packages_text "${lz_packed_archives}")
file(CONFIGURE OUTPUT ${lz_packages_list} CONTENT "${lz_packages_text}\n")
set(lz_qrc_entries "<file alias=\"packages.txt\">${lz_packages_list}</file>")
foreach(archive ${lz_packed_archives})
  string(APPEND lz_qrc_entries "<file alias=\"${archive}\">${lz_packages_dir}/${archive}</file>")
endforeach()
set(lz_packages_qrc ${lz_packages_dir}/packages.qrc)
file(CONFIGURE OUTPUT ${lz_packages_qrc}
     CONTENT "<RCC><qresource prefix=\"/tools\">${lz_qrc_entries}</qresource></RCC>\n")
set(lz_packages_rcc ${lz_packages_dir}/packages.rcc)
add_custom_command(OUTPUT ${lz_packages_rcc}
                   COMMAND Qt6::rcc --binary --no-compress --output ${lz_packages_rcc} ${lz_packages_qrc}
                   DEPENDS ${lz_packages_qrc} ${lz_packages_list} ${lz_packed_files}
                   COMMENT "Collecting the tool archives"
                   VERBATIM)
add_custom_target(lz_tool_packages DEPENDS ${lz_packages_rcc})

set(lz_blob_source ${CMAKE_CURRENT_LIST_DIR}/packer/PackagesBlob.cpp)
add_library(lz_tool_archives OBJECT ${lz_blob_source})
target_compile_definitions(lz_tool_archives PRIVATE LZ_PACKAGES_RCC="${lz_packages_rcc}")
target_link_libraries(lz_tool_archives PRIVATE Qt6::Core lz_warnings)
add_dependencies(lz_tool_archives lz_tool_packages)
# The blob is pulled in by the assembler, which the compiler does not tell ninja about.
set_source_files_properties(${lz_blob_source} PROPERTIES OBJECT_DEPENDS ${lz_packages_rcc})
target_link_libraries(lanzhou-toolbox PRIVATE lz_tool_archives)
