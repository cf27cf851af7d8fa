# Build settings every target of ours shares, in this tree and in a project built against it
# (cmake/VgaProgram.cmake): the sanitizer build and the warnings.

if(VGA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in our own code (not in the libraries we include).
# GCC 12 at -O3 warns of an overlapping memcpy inside std::string's own replace() (GCC bug
# 105329, mended in 13): a library header's false alarm, seen wherever objects are compiled to
# machine code at -O3 (the Release build's fat link-time objects too).
function(vga_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

# Link-time optimisation (the top CMakeLists.txt sets vga_lto): a library's objects carry the
# optimiser's code beside their machine code, and only the programs named in VGA_LTO_PROGRAMS
# (and the benchmarks with VGA_LTO_BENCH) are linked through the optimiser. Every other link
# says -fno-lto: without it GCC's linker plugin finds the optimiser's code in the objects and
# optimises the whole binary anyway, machine code and all (a test's link: 2.3 s and 8.8 s of
# processor time instead of 0.45 s). The links vga_lto_link() marks leave -fno-lto out: GCC's
# driver turns its linker plugin off for a -fno-lto anywhere on the line, a -flto after it
# notwithstanding, and such a program would be linked from the machine code alone.
if(vga_lto)
    add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:VGA_LTO_LINK>>>:-fno-lto>)
endif()
function(vga_lto_objects target)
    if(vga_lto)
        target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    endif()
endfunction()
function(vga_lto_link target)
    if(vga_lto)
        target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
        target_link_options(${target} PRIVATE -flto=auto)
        set_property(TARGET ${target} PROPERTY VGA_LTO_LINK ON)
    endif()
endfunction()
