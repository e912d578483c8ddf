# The Debian package: `cpack -G DEB` in a build folder makes
# tevo_<version>_<arch>.deb from what `cmake --install` puts, under /usr,
# and python3-tevo_<version>_<arch>.deb of the Python module where it is built.
set(CPACK_PACKAGE_NAME tevo)
set(CPACK_PACKAGE_VENDOR "The TEVO developers")
set(CPACK_PACKAGE_CONTACT "The TEVO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AC load flow solver for electric power networks")
set(CPACK_PACKAGE_DESCRIPTION [[
TEVO reads the network of one case from a per-unit table (CASE.PRN),
solves the bus voltages with a Gauss-Seidel start and a polar
Newton-Raphson iteration with a line search, and writes a fixed-width
report (CASE.SOL). Cases beyond 50 buses and 200 links are solved by a
sparse engine (tevo --large); tevo-import converts standard case files
into such tables. MIT licence, see /usr/share/doc/tevo/LICENSE; the parts
of SuiteSparse and fmt built in keep their own, see
/usr/share/doc/tevo/NOTICE.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies are those of the shared libraries the programs really
# link, as dpkg-shlibdeps (Debian: dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The Python module goes into a package of its own, python3-tevo, as Debian
# packages Python modules: the program's package keeps its one dependency,
# and the module's brings Python, numpy and pandas. The module holds the
# engine, so it needs no tevo package beside it.
if(TEVO_PYTHON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME tevo)
  set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tevo)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension is built for one version of Python.
  string(REPLACE "." ";" python_version "${TEVO_PYTHON_VERSION}")
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${TEVO_PYTHON_VERSION}), python3 (<< ${python_major}.${python_next}), python3-numpy, python3-pandas")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION [[The Python module tevo solves the load flow of standard case files (MATPOWER,
IEEE Common Data Format) and .PRN tables in the Python process, with the
engine of the program tevo: cases changed and solved in loops without
files, results as pandas DataFrames and numpy arrays, and the JSON file
of tevo --json. MIT licence, see /usr/share/doc/python3-tevo/LICENSE;
the parts of SuiteSparse and fmt built in keep their own, see
/usr/share/doc/python3-tevo/NOTICE.]])
endif()
include(CPack)
