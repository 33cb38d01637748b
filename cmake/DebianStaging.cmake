# Runs in CPack after the files of the Debian package are staged and before
# the package is made: compresses the manual page with gzip -9n (no name, no
# time), adds the licence as the copyright file and the changelog, as Debian
# policy has them, and makes the package's times those of the commit.
find_program(GZIP gzip REQUIRED)
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(page "${root}/share/man/man1/ebcdic-convert.1")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT EXISTS "${page}")
    message(FATAL_ERROR "no manual page staged at '${page}'")
endif()

# Writes the gzip -9n form of FILE to TARGET.
function(compress file target)
    execute_process(COMMAND ${GZIP} -9n -c "${file}" OUTPUT_FILE "${target}" RESULT_VARIABLE compressed)
    if(NOT compressed EQUAL 0)
        message(FATAL_ERROR "could not compress ${file}")
    endif()
endfunction()

compress("${page}" "${page}.gz")
file(REMOVE "${page}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_EBCDIC_LICENSE}" "${doc}/copyright")
compress("${CPACK_EBCDIC_CHANGELOG}" "${doc}/changelog.gz")
file(CHMOD "${page}.gz" "${doc}/copyright" "${doc}/changelog.gz"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${root}/share/doc" "${doc}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_EBCDIC_SOURCE_DATE_EPOCH}")
endif()
