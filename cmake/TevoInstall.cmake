# What `cmake --install` puts, and the `programs` target that builds the
# programs alone (the README's run command): the programs, the README and
# the pages of docs/, the licence with the notices of the libraries linked in, and the sample case. The manual pages are installed by man/.
include(GNUInstallDirs)

# The list is kept in the cache, where the checks of an installed tree read it.
set(TEVO_PROGRAMS tevo tevo-import CACHE INTERNAL "The programs that are built and installed")

add_custom_target(programs)
add_dependencies(programs ${TEVO_PROGRAMS})

# A Release build installs stripped programs without `--strip` being asked for.
install(CODE [[
  if(CMAKE_INSTALL_CONFIG_NAME STREQUAL "Release")
    set(CMAKE_INSTALL_DO_STRIP TRUE)
  endif()
]])
install(TARGETS ${TEVO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The reference pages the README points to.
file(GLOB TEVO_DOC_PAGES ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${TEVO_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/SAMPLE.PRN DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(TEVO_TESTS)
  # Installs into a scratch prefix, then checks the tree and the installed run.
  add_test(NAME install_tree
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_installed.sh ${CMAKE_BINARY_DIR})
endif()
