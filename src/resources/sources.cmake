# Files of the resources module.
target_sources(lz_core PRIVATE resources/ChimeSound.cpp)
