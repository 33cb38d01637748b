# The Debian package of the converter: cpack in the build folder makes
# ebcdic-convert_<version>_<architecture>.deb, which holds the program, its
# manual page and the licence (not the DLL's header), for
# `apt install ./ebcdic-convert_<version>_<architecture>.deb`. Its
# dependencies are what dpkg-shlibdeps finds the program linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ebcdic-convert)
set(CPACK_PACKAGE_VENDOR "The ebcdic authors")
set(CPACK_PACKAGE_CONTACT "The ebcdic authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert files between ASCII, UTF-8 and EBCDIC, bytes or records")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ebcdic-convert converts a file or a stream between ASCII and EBCDIC with
the two 256-entry tables of ebcdic.dll, or between UTF-8 or Latin-1 and one
of IBM's EBCDIC Latin code pages. It maps bytes one to one, or reads and
writes mainframe records (fixed, variable, blocked and spanned, with or
without ASA print control) as lines of text.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Only the converter's install rules, and the folders they make with the
# modes that Debian expects whatever the umask.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};converter;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_EBCDIC_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_EBCDIC_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStaging.cmake)
include(CPack)
