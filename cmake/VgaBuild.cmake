# Build settings every target of ours shares, in this tree and in a project built against it
# (cmake/VgaProgram.cmake): the sanitizer build and the warnings.

if(VGA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in our own code (not in the libraries we include).
function(vga_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endfunction()
