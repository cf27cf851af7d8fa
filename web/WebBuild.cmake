# The browser build: the adapter, the platform and the programs compiled to WebAssembly by
# Debian's emscripten, and the page that runs them, in one folder (site/) that any static web
# server can serve. scripts/web.sh configures it with emcmake; the top CMakeLists.txt includes
# this file instead of its own targets when the compiler is emscripten.
#
# The programs are blocking loops that wait on the retrace; a browser has one thread for the
# page and the program. Asyncify lets a wait return to the browser's event loop and resume
# later, so the program's code and the platform stay as they are (docs/web.md says why not a
# worker).
include(cmake/VgaBuild.cmake)

# The build runs two tools of ours (the text mode's font, tilepan's packed tiles); they are
# built natively first, in the folder VGA_HOST_TOOLS.
set(VGA_HOST_TOOLS "" CACHE PATH "A native build folder holding tools/vga_font and tools/pack_tiles")
foreach(tool vga_font pack_tiles)
    if(NOT EXISTS ${VGA_HOST_TOOLS}/tools/${tool})
        message(FATAL_ERROR "The browser build runs ${tool}, a native tool of this project: build "
                            "it first and set VGA_HOST_TOOLS to that build folder (scripts/web.sh "
                            "does both)")
    endif()
    add_executable(${tool} IMPORTED)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${VGA_HOST_TOOLS}/tools/${tool})
endforeach()

# musl, the browser's C library, lacks glibc's signal names, which the platform's messages use.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/web/glibc_names.hpp)
# The site's size before its speed: -Oz, the smallest code, in the MinSizeRel build web.sh makes.
add_compile_options($<$<CONFIG:MinSizeRel>:-Oz>)
add_link_options($<$<CONFIG:MinSizeRel>:-Oz>)

# The hosts' shared parts, and the page's host in place of the window, terminal and headless
# ones. No file outputs: the picture of the moment is the page's download.
add_library(host STATIC
    host/host.cpp
    host/host_keys.cpp
    host/word_wrap.cpp
    host/shown.cpp
    host/inspector_point.cpp
    host/key_record.cpp
    host/present_log.cpp
    host/headless_host.cpp
    host/picture_change.cpp
    host/sharp_scaler.cpp
    host/output_picture.cpp
    host/web/web_host.cpp
    host/web/web_picture.cpp
    host/web/web_screen.cpp
    host/web/web_inspection.cpp
    web/glibc_names.cpp
)
target_include_directories(host PUBLIC ${PROJECT_SOURCE_DIR})
vga_warnings(host)

add_subdirectory(vga)
add_subdirectory(platform)
add_subdirectory(display)
# The platform without the encoders of files: the browser's table of output kinds refuses them
# (web/browser_outputs.cpp), and the process start is the page's (host/web/web_main.cpp).
get_target_property(platform_sources platform SOURCES)
list(REMOVE_ITEM platform_sources outputs.cpp output_kinds.cpp output_paths.cpp run.cpp
     standard_streams.cpp key_recording.cpp)
list(APPEND platform_sources ${PROJECT_SOURCE_DIR}/web/browser_outputs.cpp)
set_target_properties(platform PROPERTIES SOURCES "${platform_sources}")

add_library(web_main OBJECT host/web/web_main.cpp)
target_include_directories(web_main PUBLIC ${PROJECT_SOURCE_DIR})
vga_warnings(web_main)

set(VGA_SITE ${CMAKE_BINARY_DIR}/site)

# Every program in one module: each of the five would carry its own copy of the adapter, the
# platform and the display layer (about 400 KB of WebAssembly each), while a program's own code
# is a few KB. Their sources stay as they are: add_vga_program below compiles each program's own
# files as one translation unit inside a namespace of its own (web/program_unit.cmake), so their
# names (two start_up(), two scroll_loop(), every this_program) do not meet, and the module's
# main picks the program by its argv[0], the page's Module.thisProgram.
set_property(GLOBAL PROPERTY vga_web_programs "")
set_property(GLOBAL PROPERTY vga_web_shared_sources "")
set_property(GLOBAL PROPERTY vga_web_manuals "")
set_property(GLOBAL PROPERTY vga_web_icons "")

function(add_vga_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON_KEYS" "ICON_AREA")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(own)
    foreach(source ${arg_UNPARSED_ARGUMENTS})
        get_filename_component(path ${source} ABSOLUTE)
        get_filename_component(dir ${path} DIRECTORY)
        if(dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            list(APPEND own ${path})
        else()
            # Shared by several programs (examples/common): compiled once, outside any namespace.
            set_property(GLOBAL APPEND PROPERTY vga_web_shared_sources ${path})
        endif()
    endforeach()
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_unit.cpp)
    add_custom_command(OUTPUT ${unit}
        COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DFOLDER=${folder} "-DSOURCES=${own}"
                -DOUT=${unit} -P ${PROJECT_SOURCE_DIR}/web/program_unit.cmake
        DEPENDS ${own} ${PROJECT_SOURCE_DIR}/web/program_unit.cmake
        COMMENT "Putting ${name}'s sources in a namespace of its own"
        VERBATIM)
    add_library(${name}_lib OBJECT ${unit})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_lib PUBLIC display)
    vga_warnings(${name}_lib)
    set_property(GLOBAL APPEND PROPERTY vga_web_programs ${name})
    set_property(GLOBAL APPEND PROPERTY vga_web_manuals ${CMAKE_CURRENT_SOURCE_DIR}/manual.txt)
    # The icon packaging cut from the program's own frames (the native tools' build makes it).
    set_property(GLOBAL APPEND PROPERTY vga_web_icons
                 ${VGA_HOST_TOOLS}/${folder}/system_files/icons/32x32/apps/${name}.png)
endfunction()

add_subdirectory(warpfield)
add_subdirectory(tilepan)
add_subdirectory(examples)

get_property(programs GLOBAL PROPERTY vga_web_programs)
get_property(shared_sources GLOBAL PROPERTY vga_web_shared_sources)
get_property(manuals GLOBAL PROPERTY vga_web_manuals)
get_property(icons GLOBAL PROPERTY vga_web_icons)
list(REMOVE_DUPLICATES shared_sources)

# The table of programs web_main.cpp chooses from.
set(table ${CMAKE_BINARY_DIR}/web_programs.cpp)
set(table_code "// Made by web/WebBuild.cmake: the programs of the browser's module.\n")
string(APPEND table_code "#include \"host/web/web_programs.hpp\"\n\n")
foreach(name ${programs})
    string(APPEND table_code "const program_info& web_program_${name}();\n")
endforeach()
string(APPEND table_code "\nconst std::vector<const program_info*>& web_programs() {\n"
                         "    static const std::vector<const program_info*> all = {\n")
foreach(name ${programs})
    string(APPEND table_code "        &web_program_${name}(),\n")
endforeach()
string(APPEND table_code "    };\n    return all;\n}\n")
file(CONFIGURE OUTPUT ${table} CONTENT "${table_code}")

add_executable(programs $<TARGET_OBJECTS:web_main> ${table} ${shared_sources})
target_include_directories(programs PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(programs PRIVATE display)
foreach(name ${programs})
    target_link_libraries(programs PRIVATE ${name}_lib)
endforeach()
set_target_properties(programs PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VGA_SITE})
# No file system: the browser build writes no files and reads none (its text goes out through
# the console), and emscripten's file system is most of the loader's JavaScript.
target_link_options(programs PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE=1 -sEXPORT_NAME=vga_programs
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc -sFILESYSTEM=0
    "-sEXPORTED_FUNCTIONS=_main,_web_loop_frames,_web_displayed_frames,_web_refresh_hz,\
_web_picture,_web_picture_size,_web_set_inspecting,_web_pixel_place")

# Each program's key help, from the KEYS of its manual, for the page (web/page_manuals.cmake).
set(manuals_js ${VGA_SITE}/manuals.js)
add_custom_command(OUTPUT ${manuals_js}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${programs}" "-DMANUALS=${manuals}" -DOUT=${manuals_js}
            -P ${PROJECT_SOURCE_DIR}/web/page_manuals.cmake
    DEPENDS ${manuals} ${PROJECT_SOURCE_DIR}/web/page_manuals.cmake
    COMMENT "Taking the programs' key help from their manuals"
    VERBATIM)

# The page beside the module, and each program's 32x32 icon as its favicon.
set(page_files index.html page.js page.css page_keys.js page_inspector.js)
set(page_outputs ${manuals_js})
foreach(file ${page_files})
    add_custom_command(OUTPUT ${VGA_SITE}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${VGA_SITE}/${file}
        DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
        VERBATIM)
    list(APPEND page_outputs ${VGA_SITE}/${file})
endforeach()
foreach(icon ${icons})
    if(NOT EXISTS ${icon})
        message(FATAL_ERROR "The page's favicons are the programs' icons, which the native tools' "
                            "build makes (${icon} is missing): scripts/web.sh builds them first")
    endif()
    get_filename_component(file ${icon} NAME)
    add_custom_command(OUTPUT ${VGA_SITE}/icons/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${VGA_SITE}/icons/${file}
        DEPENDS ${icon}
        VERBATIM)
    list(APPEND page_outputs ${VGA_SITE}/icons/${file})
endforeach()
add_custom_target(site ALL DEPENDS ${page_outputs} programs)
