# Unity builds whose sources do not name the checkout.
#
# CMake's own unity sources include every file by its absolute path, so that
# the same code checked out at two places compiles to two different units
# and a compiler cache shares none of them. zb_relative_unity_builds() turns
# every target of the project that asks for a unity build (UNITY_BUILD, set
# from CMAKE_UNITY_BUILD) into one of ours instead, written under the build
# tree as "<target>-<its first file>.cxx" (the cache keys a unit by its name
# too), each including its files by a path relative to itself.
#
# A batch holds UNITY_BUILD_BATCH_SIZE files on average (8 when it is 0):
# past half of that, it ends after a file whose name hashes to a multiple of
# half of it, and at twice the size at the latest. Where a batch ends depends
# on its own files' names, not on their count, so a file added to or taken
# from a layer changes its own batch (and seldom the next) and the cache
# keeps the rest. CMake's rules for what stays out of a batch hold:
# SKIP_UNITY_BUILD_INCLUSION, per-file compile properties, generated files.

function(zb_relative_unity_build target)
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(type ${target} TYPE)
    if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        return()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    get_target_property(batch_size ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT batch_size)
        set(batch_size 8)
    endif()
    math(EXPR least "(${batch_size} + 1) / 2")
    math(EXPR most "${batch_size} * 2")

    set(batched)
    set(kept)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        set(alone OFF)
        if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
            set(alone ON)
        endif()
        foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value ${path} DIRECTORY ${source_dir} ${property})
            if(value)
                set(alone ON)
            endif()
        endforeach()
        if(alone)
            list(APPEND kept ${source})
        else()
            list(APPEND batched ${path})
        endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
        return()
    endif()
    list(SORT batched)

    set(unity_dir ${binary_dir}/unity)
    set(units)
    set(content "")
    set(in_batch 0)
    list(GET batched -1 last)
    foreach(path IN LISTS batched)
        if(in_batch EQUAL 0)
            file(RELATIVE_PATH first ${source_dir} ${path})
            string(REGEX REPLACE "\\.[^.]*$" "" first "${first}")
            string(REGEX REPLACE "[/.]+" "_" first "${first}")
        endif()
        file(RELATIVE_PATH include ${unity_dir} ${path})
        string(APPEND content "#include \"${include}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${path})
        string(MD5 hash "${name}")
        string(SUBSTRING "${hash}" 0 6 hash)
        math(EXPR cut "0x${hash} % ${least}")
        if((cut EQUAL 0 AND NOT in_batch LESS least) OR in_batch EQUAL most OR path STREQUAL last)
            set(unit ${unity_dir}/${target}-${first}.cxx)
            # Written only when it changes, so that a new configure rebuilds nothing.
            file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
            list(APPEND units ${unit})
            set(content "")
            set(in_batch 0)
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES SOURCES "${kept};${units}" UNITY_BUILD OFF)
endfunction()

# Every target defined in the directory and the ones below it.
function(zb_relative_unity_builds directory)
    get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        zb_relative_unity_build(${target})
    endforeach()
    get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        zb_relative_unity_builds(${subdirectory})
    endforeach()
endfunction()
