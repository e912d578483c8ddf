# The Debian package: `cpack -G DEB` in a build folder makes
# tevo_<version>_<arch>.deb from what `cmake --install` puts, under /usr.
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
of SuiteSparse linked in keep their own, see /usr/share/doc/tevo/NOTICE.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies are those of the shared libraries the programs really
# link, as dpkg-shlibdeps (Debian: dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
