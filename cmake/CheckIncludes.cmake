# cmake -DLAYER=<name> -DFILE_LIST=<file> -DFORBID=<folder,...>
#       [-DEXCLUDED=<sub-folder,...>] [-DSTAMP=<file>] -P CheckIncludes.cmake
# fails, naming every offending file and include, when a file of the list
# (one path a line) includes a header under a forbidden folder of src/
# (`#include <framework/ui/uiwidget.h>` for FORBID framework/ui), or reaches
# into an excluded sub-folder by a quoted relative path
# (`#include "view/mapview.h"` for EXCLUDED view). Touches the stamp when
# every include is allowed.

string(REPLACE "," ";" forbidden "${FORBID}")
string(REPLACE "," ";" excluded "${EXCLUDED}")
file(STRINGS "${FILE_LIST}" files)

set(offences)
foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*).*$" "\\1;\\2" parts "${line}")
        list(GET parts 0 delimiter)
        list(GET parts 1 header)
        foreach(folder IN LISTS forbidden)
            if(header MATCHES "^${folder}/")
                list(APPEND offences "${file}: includes <${header}>, which layer ${LAYER} may not see (${folder})")
            endif()
        endforeach()
        if(delimiter STREQUAL "\"")
            foreach(folder IN LISTS excluded)
                if(header MATCHES "^(\\./)?${folder}/")
                    list(APPEND offences "${file}: includes \"${header}\" of the sub-folder ${folder}, a layer of its own")
                endif()
            endforeach()
            if(header MATCHES "^\\.\\./")
                list(APPEND offences "${file}: includes \"${header}\" from outside its layer's folder")
            endif()
        endif()
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "layer ${LAYER} includes what it may not:\n  ${text}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
