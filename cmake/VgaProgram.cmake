# add_vga_program: a program is a folder. Its CMakeLists.txt calls
#
#   add_vga_program(NAME SOURCES... [ICON_KEYS KEYS] [ICON_AREA X Y WIDTH HEIGHT])
#
# and the top CMakeLists.txt adds the folder with one add_subdirectory line. That makes
#   - NAME_lib, the program's own code as an object library, so that tests can run it on a fresh
#     machine (one of the sources defines `this_program`, display/program.hpp);
#   - NAME, the executable: the platform's process start over NAME_lib;
#   - its system files, made at build time from the program itself and installed with it: the
#     manual page (from `NAME --help` and the folder's manual.txt), the bash completion (from
#     `NAME --help`), the launcher entry (the folder's NAME.desktop) and the icons, cut from the
#     last frame of a headless run with the key script ICON_KEYS (default "+10": ten frames)
#     at X Y WIDTH HEIGHT of the frame (default 40 0 240 200, the middle of a 320x200 picture,
#     square as a 4:3 screen shows it). A size the folder draws by hand instead, icon-SIZE.txt
#     (icon-16.txt: colours and 16 rows of 16 characters, packaging/make_icons.cpp), is made
#     from that picture: a whole frame shrunk to 16x16 is a blur.
#
# vga_program_kit() writes vga_program_kit.cmake into the build folder: a project that includes
# it (after its project() line) can call add_vga_program against this build's libraries and
# tools without building them again.
include_guard(GLOBAL)
include(GNUInstallDirs)

# SOURCE_DATE_EPOCH, when set, fixes the manual pages' date (reproducible builds).
string(TIMESTAMP vga_man_date "%Y-%m-%d" UTC)
set(vga_icon_sizes 16 22 24 32 48 64 128 256)
# Where the programs are installed, under the prefix. Debian's policy puts the programs of the
# games section, demos among them, in /usr/games (on every user's PATH); an install into a home
# folder may want bin instead.
set(VGA_PROGRAM_DIR games CACHE STRING
    "Where the programs are installed under the prefix: games (Debian's place for them) or bin")

function(add_vga_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON_KEYS" "ICON_AREA")
    set(sources ${arg_UNPARSED_ARGUMENTS})
    if(NOT sources)
        message(FATAL_ERROR "add_vga_program(${name}) has no sources: name them after the program's name")
    endif()
    if(NOT DEFINED arg_ICON_KEYS)
        set(arg_ICON_KEYS "+10")
    endif()
    if(NOT DEFINED arg_ICON_AREA)
        set(arg_ICON_AREA 40 0 240 200)
    endif()
    list(LENGTH arg_ICON_AREA area_numbers)
    if(NOT area_numbers EQUAL 4)
        message(FATAL_ERROR "add_vga_program(${name}): ICON_AREA takes four numbers, X Y WIDTH HEIGHT")
    endif()
    foreach(file manual.txt ${name}.desktop)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            message(FATAL_ERROR "add_vga_program(${name}) needs ${CMAKE_CURRENT_SOURCE_DIR}/${file}: "
                                "the manual page's text beyond --help (manual.txt) and the launcher "
                                "entry (NAME.desktop); see docs/architecture.md, Adding a program")
        endif()
    endforeach()

    # Objects, not an archive: every binary that links it gets all of them, `this_program`
    # included, which the display layer reads even where nothing else names it (a benchmark).
    add_library(${name}_lib OBJECT ${sources})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_lib PUBLIC display)
    vga_warnings(${name}_lib)
    vga_lto_objects(${name}_lib)

    # The keys the window's key help (F1) lists: the KEYS table of manual.txt.
    set(keys_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_keys.cpp)
    add_custom_command(OUTPUT ${keys_source}
        COMMAND help_pages keys ${CMAKE_CURRENT_SOURCE_DIR}/manual.txt ${keys_source}
        DEPENDS help_pages ${CMAKE_CURRENT_SOURCE_DIR}/manual.txt
        COMMENT "Taking ${name}'s keys from its manual.txt"
        VERBATIM)
    add_executable(${name} $<TARGET_OBJECTS:platform_main> ${keys_source})
    target_link_libraries(${name} PRIVATE ${name}_lib)
    vga_warnings(${name})
    if(name IN_LIST VGA_LTO_PROGRAMS)
        vga_lto_link(${name})
    endif()

    _vga_program_system_files(${name} "${arg_ICON_KEYS}" ${arg_ICON_AREA})
endfunction()

# The manual page, completion, launcher entry and icons of one program, and their install rules.
function(_vga_program_system_files program keys x y width height)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/system_files)
    set(man ${out}/${program}.6.gz)
    set(completion ${out}/completion/${program})
    set(frame ${out}/icon-frame.png)
    set(icons)
    set(icon_sizes)  # SIZE, or SIZE=ART.txt for a size drawn by hand
    set(icon_art)
    foreach(size ${vga_icon_sizes})
        list(APPEND icons ${out}/icons/${size}x${size}/apps/${program}.png)
        set(art ${CMAKE_CURRENT_SOURCE_DIR}/icon-${size}.txt)
        if(EXISTS ${art})
            list(APPEND icon_sizes ${size}=${art})
            list(APPEND icon_art ${art})
        else()
            list(APPEND icon_sizes ${size})
        endif()
    endforeach()

    add_custom_command(OUTPUT ${man}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND help_pages man $<TARGET_FILE:${program}> ${CMAKE_CURRENT_SOURCE_DIR}/manual.txt
                ${PROJECT_VERSION} ${vga_man_date} ${man}
        DEPENDS help_pages ${program} ${CMAKE_CURRENT_SOURCE_DIR}/manual.txt
        COMMENT "Making ${program}'s manual page from ${program} --help"
        VERBATIM)
    add_custom_command(OUTPUT ${completion}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/completion
        COMMAND help_pages completion $<TARGET_FILE:${program}> ${completion}
        DEPENDS help_pages ${program}
        COMMENT "Making ${program}'s bash completion from ${program} --help"
        VERBATIM)
    add_custom_command(OUTPUT ${frame} ${icons}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${program} --display none --keys ${keys} --screenshot ${frame} > /dev/null
        COMMAND make_icons ${frame} ${x} ${y} ${width} ${height} ${out}/icons ${program}
                ${icon_sizes}
        DEPENDS make_icons ${program} ${icon_art}
        COMMENT "Rendering ${program}'s icons from a headless run"
        VERBATIM)
    add_custom_target(${program}_system_files ALL DEPENDS ${man} ${completion} ${icons})

    install(TARGETS ${program} RUNTIME DESTINATION ${VGA_PROGRAM_DIR})
    install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(DIRECTORY ${out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endfunction()

# Call once at the end of the top CMakeLists.txt, when every target exists.
function(vga_program_kit)
    set(libraries vga host platform display)
    set(targets_file ${PROJECT_BINARY_DIR}/vga_program_targets.cmake)
    export(TARGETS ${libraries} platform_main help_pages make_icons FILE ${targets_file})

    # The libraries found on this system that ours link (libpng, SDL2 ...), made again as the
    # same imported targets, since the exported targets name them.
    set(dependencies)
    set(packages)
    set(pending ${libraries})
    set(seen)
    while(pending)
        list(POP_FRONT pending target)
        if(target IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${target})
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        if(links)
            foreach(link IN LISTS links)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
                if(TARGET ${link})
                    list(APPEND pending ${link})
                elseif(link MATCHES "^([A-Za-z0-9_]+)::")
                    # Imported in a folder of its own (Threads::Threads): found again by name.
                    list(APPEND packages ${CMAKE_MATCH_1})
                endif()
            endforeach()
        endif()
        get_target_property(imported ${target} IMPORTED)
        if(imported)
            list(APPEND dependencies ${target})
        endif()
    endwhile()

    set(code "")
    list(REMOVE_DUPLICATES packages)
    foreach(package IN LISTS packages)
        string(APPEND code "find_package(${package} REQUIRED)\n")
    endforeach()
    foreach(target IN LISTS dependencies)
        get_target_property(type ${target} TYPE)
        string(APPEND code "if(NOT TARGET ${target})\n")
        if(type STREQUAL "INTERFACE_LIBRARY")
            string(APPEND code "    add_library(${target} INTERFACE IMPORTED)\n")
        else()
            get_target_property(location ${target} LOCATION)
            string(APPEND code "    add_library(${target} UNKNOWN IMPORTED)\n"
                               "    set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION [==[${location}]==])\n")
        endif()
        foreach(property INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES
                         INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS
                         INTERFACE_LINK_OPTIONS INTERFACE_LINK_DIRECTORIES)
            get_target_property(value ${target} ${property})
            if(value)
                string(APPEND code "    set_property(TARGET ${target} PROPERTY ${property} [==[${value}]==])\n")
            endif()
        endforeach()
        string(APPEND code "endif()\n")
    endforeach()

    file(WRITE ${PROJECT_BINARY_DIR}/vga_program_kit.cmake
"# Made by the build in ${PROJECT_BINARY_DIR}: include it after project() to build programs
# with add_vga_program against that build's libraries and tools (cmake/VgaProgram.cmake).
# Compile with the same compiler and build type as that build.
set(VGA_SANITIZE ${VGA_SANITIZE})
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${CMAKE_INTERPROCEDURAL_OPTIMIZATION})
set(vga_lto ${vga_lto})
set(VGA_LTO_PROGRAMS \"\")
set(CMAKE_CXX_STANDARD ${CMAKE_CXX_STANDARD})
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
${code}include(${targets_file})
include(${PROJECT_SOURCE_DIR}/cmake/VgaBuild.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/VgaProgram.cmake)
")
endfunction()
