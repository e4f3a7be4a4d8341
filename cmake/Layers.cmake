# The layers of the program as libraries.
#
# zb_layer(<name> DIR <folder under src/> [EXCLUDE <sub-folder>...]
#          [FORBID <folder under src/>...]
#          [PUBLIC <link>...] [PRIVATE <link>...])
# makes the static library zb_<name> of the sources in the folder, without
# the excluded sub-folders (layers of their own). A layer's public include
# path shows its own folder alone: a tree of links under the build directory
# that mirrors `src/` for that folder. A layer sees the headers of exactly the
# layers it links, so a header of a layer above it cannot be found.
#
# FORBID names folders of layers below whose headers the layer's own files
# may not include although its links show them (the map store links the
# game objects, which know widgets, yet includes no UI header itself). The
# layer's build fails on such an include, and on a quoted include that
# reaches into an excluded sub-folder by its relative path
# (cmake/CheckIncludes.cmake).

# Xlib's headers define macros (None, Bool, Status, Success...) that break the
# names of every file compiled after them in one unity unit: a source that
# includes them is compiled alone.
function(zb_compile_xlib_users_alone)
    foreach(source IN LISTS ARGN)
        file(STRINGS ${source} xlib REGEX "^#include <(X11/|vulkan/vulkan_xlib)" LIMIT_COUNT 1)
        if(xlib)
            set_source_files_properties(${source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

function(zb_layer name)
    cmake_parse_arguments(LAYER "" "DIR" "EXCLUDE;FORBID;PUBLIC;PRIVATE" ${ARGN})
    set(source_dir ${PROJECT_SOURCE_DIR}/src/${LAYER_DIR})
    set(include_root ${PROJECT_BINARY_DIR}/layers/${name})
    set(linked_dir ${include_root}/${LAYER_DIR})

    # Every entry of the folder but the excluded ones, linked one by one, so
    # that an excluded sub-folder stays out of sight.
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source_dir} ${source_dir}/*)
    list(REMOVE_ITEM entries ${LAYER_EXCLUDE})
    file(REMOVE_RECURSE ${linked_dir})
    file(MAKE_DIRECTORY ${linked_dir})
    foreach(entry IN LISTS entries)
        file(CREATE_LINK ${source_dir}/${entry} ${linked_dir}/${entry} SYMBOLIC)
    endforeach()

    set(sources)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${source_dir}/${entry})
            file(GLOB_RECURSE found CONFIGURE_DEPENDS ${source_dir}/${entry}/*.cpp)
            list(APPEND sources ${found})
        elseif(entry MATCHES "\\.cpp$")
            list(APPEND sources ${source_dir}/${entry})
        endif()
    endforeach()

    if(NOT sources)
        # A layer of headers alone.
        add_library(zb_${name} INTERFACE)
        target_include_directories(zb_${name} INTERFACE ${include_root})
        target_link_libraries(zb_${name} INTERFACE ${LAYER_PUBLIC})
        return()
    endif()
    zb_compile_xlib_users_alone(${sources})
    add_library(zb_${name} STATIC ${sources})
    target_include_directories(zb_${name} PUBLIC ${include_root})
    target_link_libraries(zb_${name} PUBLIC ${LAYER_PUBLIC} PRIVATE zb_warnings ${LAYER_PRIVATE})
    target_precompile_headers(zb_${name} REUSE_FROM zb_pch)
    if(LAYER_FORBID)
        zb_check_layer_includes(${name} "${source_dir}" "${entries}" "${LAYER_FORBID}" "${LAYER_EXCLUDE}")
    endif()
endfunction()

# The layer's own headers and sources (those of its folder without the
# excluded sub-folders) are read for includes it may not make, before the
# library builds and again whenever one of them changes.
function(zb_check_layer_includes name source_dir entries forbidden excluded)
    set(files)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${source_dir}/${entry})
            file(GLOB_RECURSE found CONFIGURE_DEPENDS ${source_dir}/${entry}/*.h ${source_dir}/${entry}/*.cpp)
            list(APPEND files ${found})
        elseif(entry MATCHES "\\.(h|cpp)$")
            list(APPEND files ${source_dir}/${entry})
        endif()
    endforeach()
    set(list_file ${PROJECT_BINARY_DIR}/layers/${name}.checked-files)
    string(REPLACE ";" "\n" lines "${files}")
    file(WRITE ${list_file} "${lines}\n")
    set(stamp ${PROJECT_BINARY_DIR}/layers/${name}.includes-checked)
    # Commas: a list would split the command's argument.
    string(REPLACE ";" "," forbidden "${forbidden}")
    string(REPLACE ";" "," excluded "${excluded}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DFILE_LIST=${list_file} "-DFORBID=${forbidden}" "-DEXCLUDED=${excluded}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
        DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
        COMMENT "Checking the includes of layer ${name}"
        VERBATIM)
    add_custom_target(zb_${name}_includes DEPENDS ${stamp})
    add_dependencies(zb_${name} zb_${name}_includes)
endfunction()
