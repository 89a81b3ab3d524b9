# The global keys beside another program: a small X text box (lz_key_witness) that keeps what
# is typed into it and may hold keys of its own, and the panel with its packed tools.
add_executable(lz_key_witness keys/KeyWitness.cpp)
target_link_libraries(lz_key_witness PRIVATE PkgConfig::XCB lz_warnings)
lz_add_e2e_test(test_keys_e2e keys/KeysE2ETest.cpp)
target_link_libraries(test_keys_e2e PRIVATE lz_core)
get_property(lz_keys_packed GLOBAL PROPERTY LZ_PACKED_ARCHIVES)
string(REPLACE ";" "," lz_keys_packed "${lz_keys_packed}")
target_compile_definitions(test_keys_e2e PRIVATE LZ_KEY_WITNESS="$<TARGET_FILE:lz_key_witness>"
                           LZ_PACKED_ARCHIVES="${lz_keys_packed}")
add_dependencies(test_keys_e2e lz_key_witness)
