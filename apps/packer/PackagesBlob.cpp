// The tool archives as one Qt binary resource, linked into the panel as it is: ":/tools/…".
// A binary resource taken in by the assembler costs no compile time, however large the tools.
#include <QResource>

__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".global lz_packages_rcc_data\n"
    ".hidden lz_packages_rcc_data\n"
    ".type lz_packages_rcc_data, @object\n"
    "lz_packages_rcc_data:\n"
    ".incbin \"" LZ_PACKAGES_RCC
    "\"\n"
    ".byte 0\n"
    ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const unsigned char lz_packages_rcc_data[];

namespace {

// Registered before main, like the resources rcc compiles into C++.
[[maybe_unused]] const bool registered = QResource::registerResource(lz_packages_rcc_data);

}  // namespace
