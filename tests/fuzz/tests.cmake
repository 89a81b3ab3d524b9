# Fuzz targets: each is one source file defining
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
# with its seed corpus in corpus/<name>/ (small files, one input each).
#
#   lz_add_fuzz_target(<name> SOURCES <file.cpp>... LIBS <libs>...)
#
# makes the executable fuzz_<name>. In the normal build (any compiler, LZ_FUZZ off) it is the
# target plus ReplayMain.cpp, which feeds it every file of its corpus; ctest runs that as the
# test fuzz_<name> (label core), so the corpus, crashers included, is replayed on every run.
# With clang and -DLZ_FUZZ=ON it is a libFuzzer binary instead (-fsanitize=fuzzer,address,
# undefined) and every other target of the build is compiled with coverage for it. The
# libFuzzer runtime comes with clang in Debian's libclang-rt-<version>-dev (clang 14 here); the
# normal build does not need it. A fuzz build and a five-minute run:
#
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#       -DLZ_FUZZ=ON -DLZ_BUILD_TESTS=ON
#   cmake --build build/fuzz --target fuzz_xlsx_reader
#   mkdir -p /tmp/xlsx-new && build/fuzz/tests/fuzz_xlsx_reader -max_total_time=300 \
#       -rss_limit_mb=2048 /tmp/xlsx-new tests/fuzz/corpus/xlsx_reader
#
# A crash leaves crash-<sha1> in the working folder: once mended, copy it into the target's
# corpus folder so the replay test keeps it mended. Targets must not write outside a private
# temporary folder, nor keep state from one input to the next.
option(LZ_FUZZ "Build the fuzz targets as libFuzzer binaries (clang only)" OFF)
set(LZ_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

if(LZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LZ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for the code under test, which lives in the libraries every target links.
  target_compile_options(lz_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(lz_warnings INTERFACE -fsanitize=address,undefined)
endif()

function(lz_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  if(LZ_FUZZ)
    add_executable(${target} ${F_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${target} ${F_SOURCES} ${LZ_FUZZ_DIR}/ReplayMain.cpp)
    add_test(NAME ${target} COMMAND ${target} ${LZ_FUZZ_DIR}/corpus/${name})
    set_tests_properties(${target} PROPERTIES LABELS core TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS} lz_warnings)
  target_include_directories(${target} PRIVATE ${LZ_FUZZ_DIR} ${LZ_TESTS_DIR})
endfunction()

lz_add_fuzz_target(xlsx_reader SOURCES ${LZ_FUZZ_DIR}/XlsxReaderFuzz.cpp LIBS tabvelo_core)
lz_add_fuzz_target(csv_reader SOURCES ${LZ_FUZZ_DIR}/CsvReaderFuzz.cpp LIBS tabvelo_core)
lz_add_fuzz_target(finder_index SOURCES ${LZ_FUZZ_DIR}/FinderIndexFuzz.cpp LIBS lz_finder_core)
lz_add_fuzz_target(finder_query SOURCES ${LZ_FUZZ_DIR}/FinderQueryFuzz.cpp LIBS lz_finder_core)
