# Gives a Windows target a VERSIONINFO resource whose versions come from the
# project version.
set(EBCDIC_PRODUCT_NAME "ebcdic")
set(EBCDIC_COPYRIGHT "Copyright (c) 2026 The ebcdic authors. MIT License.")

function(add_version_resource target file_name description)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set(RESOURCE_FILE_TYPE VFT_DLL)
    else()
        set(RESOURCE_FILE_TYPE VFT_APP)
    endif()
    set(RESOURCE_FILE_NAME ${file_name})
    set(RESOURCE_DESCRIPTION ${description})
    get_filename_component(RESOURCE_INTERNAL_NAME ${file_name} NAME_WE)
    set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc_file} @ONLY)
    target_sources(${target} PRIVATE ${rc_file})
endfunction()
