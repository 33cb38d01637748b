# Runs in CPack after the archive is made, and makes it again from the
# staged files with zip -X: in sorted order, with the fixed times that
# ArchiveStaging.cmake gave them and no extra fields (CPack's own archive
# records each file's change time, which differs from run to run).
find_program(ZIP zip REQUIRED)
get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
file(GLOB_RECURSE files RELATIVE "${parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT files)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE "${package}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q -9 "${package}" ${files}
                    WORKING_DIRECTORY "${parent}" RESULT_VARIABLE zipped)
    if(NOT zipped EQUAL 0)
        message(FATAL_ERROR "could not make ${package}")
    endif()
endforeach()
