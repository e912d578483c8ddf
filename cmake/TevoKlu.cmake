# KLU, the sparse LU of both Newton engines (the .PRN --large engine and the
# full model's flow), from Debian's
# libsuitesparse-dev, linked in from its static archives with the orderings
# and the configuration it calls: loading five shared libraries at every
# start would cost even a six-bus run more than its whole solve.
find_path(KLU_INCLUDE_DIR klu.h PATH_SUFFIXES suitesparse)
set(klu_archives)
foreach(name klu amd colamd btf suitesparseconfig)
  string(TOUPPER ${name} upper)
  find_library(KLU_${upper}_ARCHIVE NAMES lib${name}.a)
  if(NOT KLU_${upper}_ARCHIVE)
    message(FATAL_ERROR "lib${name}.a not found (Debian: libsuitesparse-dev)")
  endif()
  list(APPEND klu_archives ${KLU_${upper}_ARCHIVE})
endforeach()
if(NOT KLU_INCLUDE_DIR)
  message(FATAL_ERROR "KLU not found (klu.h; Debian: libsuitesparse-dev)")
endif()
set(KLU_LIBRARIES ${klu_archives} CACHE INTERNAL "KLU and the libraries it calls")
