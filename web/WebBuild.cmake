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
    host/key_record.cpp
    host/present_log.cpp
    host/headless_host.cpp
    host/picture_change.cpp
    host/sharp_scaler.cpp
    host/output_picture.cpp
    host/web/web_host.cpp
    host/web/web_picture.cpp
    host/web/web_screen.cpp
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
set(vga_web_programs)

# A program's folder calls add_vga_program as in the native build; here it makes NAME.js and
# NAME.wasm, a module the page instantiates as vga_NAME().
function(add_vga_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON_KEYS" "ICON_AREA")
    add_library(${name}_lib OBJECT ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_lib PUBLIC display)
    vga_warnings(${name}_lib)

    add_executable(${name} $<TARGET_OBJECTS:web_main>)
    target_link_libraries(${name} PRIVATE ${name}_lib)
    set_target_properties(${name} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VGA_SITE})
    # No file system: the browser build writes no files and reads none (its
    # text goes out through the console), and emscripten's file system is
    # most of the loader's JavaScript.
    target_link_options(${name} PRIVATE
        -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
        -sMODULARIZE=1 -sEXPORT_NAME=vga_${name}
        -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc -sFILESYSTEM=0
        "-sEXPORTED_FUNCTIONS=_main,_web_loop_frames,_web_displayed_frames,_web_refresh_hz,\
_web_picture,_web_picture_size")
    set(vga_web_programs ${vga_web_programs} ${name} PARENT_SCOPE)
endfunction()

add_subdirectory(warpfield)
add_subdirectory(tilepan)

# The page beside the modules.
set(page_files index.html page.js page.css)
set(page_outputs)
foreach(file ${page_files})
    add_custom_command(OUTPUT ${VGA_SITE}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${VGA_SITE}/${file}
        DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
        VERBATIM)
    list(APPEND page_outputs ${VGA_SITE}/${file})
endforeach()
add_custom_target(site ALL DEPENDS ${page_outputs} warpfield tilepan)
