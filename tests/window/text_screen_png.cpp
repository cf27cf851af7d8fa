// Draws text as the window's text screen shows it, with no cursor, and writes
// that as an indexed PNG: what a window showing a banner should look like.
//
//   text_screen_png OUT.png < TEXT
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "host/png_writer.hpp"
#include "host/text_console.hpp"
#include "host/text_picture.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_screen_png OUT.png < TEXT\n");
        return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    host::TextConsole console;
    console.write(text);
    vga::Frame picture;
    host::draw_text_picture(console, false, &picture);
    std::string error;
    if (!host::write_png(argv[1], picture, &error)) {
        std::fprintf(stderr, "text_screen_png: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
