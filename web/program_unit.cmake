# Makes one program's translation unit for the browser's module, which holds every program:
# the headers from outside the program's folder first (the display layer, the C++ library,
# tilepan's packed assets), then the program's own sources inside namespace
# web_program_NAME_code, so that names two programs both define (start_up, scroll_loop,
# this_program) stay apart. Their own headers are first included inside the namespace, and the
# shared ones, already included, are not included again there (#pragma once, include guards).
#
#   cmake -DNAME=tilepan -DFOLDER=tilepan "-DSOURCES=a.cpp;b.cpp" -DOUT=unit.cpp -P program_unit.cmake
set(shared)
foreach(source ${SOURCES})
    file(STRINGS ${source} lines REGEX "^#include")
    foreach(line ${lines})
        if(line MATCHES "^#include <([^>]+)>")
            list(APPEND shared "<${CMAKE_MATCH_1}>")
        elseif(line MATCHES "^#include \"([^\"]+)\"")
            get_filename_component(dir ${CMAKE_MATCH_1} DIRECTORY)
            if(NOT dir STREQUAL FOLDER)
                list(APPEND shared "\"${CMAKE_MATCH_1}\"")
            endif()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES shared)

set(code "// Made by web/program_unit.cmake from ${NAME}'s sources: the program in a namespace of its\n"
         "// own, so the browser's module can hold every program.\n")
foreach(header ${shared})
    string(APPEND code "#include ${header}\n")
endforeach()
string(APPEND code "\nnamespace web_program_${NAME}_code {\n")
foreach(source ${SOURCES})
    string(APPEND code "#include \"${source}\"\n")
endforeach()
string(APPEND code "}  // namespace web_program_${NAME}_code\n\n"
                   "const program_info& web_program_${NAME}();\n"
                   "const program_info& web_program_${NAME}() {\n"
                   "    return web_program_${NAME}_code::this_program;\n}\n")
file(WRITE ${OUT}.new "${code}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
