# Runs in CPack after the files are staged and before they are archived:
# adds SHA256SUMS for the staged files and gives every staged entry one
# fixed time, which ArchiveRewrite.cmake then puts into the archive.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${staging}")
    message(FATAL_ERROR "no staging directory: '${staging}'")
endif()

file(GLOB_RECURSE files RELATIVE "${staging}" "${staging}/*")
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
    file(SHA256 "${staging}/${file}" hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE "${staging}/SHA256SUMS" "${sums}")

# The time of the release commit when given, else a fixed day (ZIP stores no
# time before 1980).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
    set(epoch "${CPACK_EBCDIC_SOURCE_DATE_EPOCH}")
endif()
execute_process(COMMAND find "${staging}" -exec touch -h -d "@${epoch}" {} +
                RESULT_VARIABLE touched)
if(NOT touched EQUAL 0)
    message(FATAL_ERROR "could not set the times of the staged files")
endif()
