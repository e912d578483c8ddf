# The project version is the one home of the program's version: the code reads
# it from a generated header, the manual pages and the package from CMake.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tevo_version.h.in
               ${CMAKE_BINARY_DIR}/generated/tevo_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
