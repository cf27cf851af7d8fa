// pack_tiles: turns tilepan's editable art into the arrays built into the program.
//
//   pack_tiles TILES.png MAP.txt OUT.cpp             the generated source of tile_sheet,
//                                                    tile_palette and scroll_map
//   pack_tiles --preview TILES.png MAP.txt OUT.png   the whole virtual screen as the program
//                                                    draws it, at 4:3 (1280x960)
//
// TILES.png is an indexed 8-bit PNG of 192x192 pixels: tiles 0 to 35 of 32x32 pixels, six to a
// row, tile n at column n % 6 and row n / 6 of the grid. Its palette holds the 6-bit DAC colours
// widened to 8 bits (v << 2 | v >> 4); the art may use colours 0 to 47, and colour 0 is black.
// MAP.txt holds 12 rows of 20 cell characters; lines that are empty or start with '#' are skipped.
//
// Any problem with the inputs ends the tool with one line on stderr naming the file (and line)
// and exit status 1. Nothing is written unless every check passes.

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tilepan/assets/map_scramble.hpp"

namespace {

constexpr int tile_px = 32;
constexpr int tile_bytes = tile_px * tile_px;
constexpr int art_tiles = 36;
constexpr int grid_tiles_across = 6;
constexpr int source_px = tile_px * grid_tiles_across;  // the PNG is 192x192
constexpr int art_colours = 48;

constexpr int sheet_bytes = 64000;
constexpr int palette_bytes = 768;
constexpr int map_bytes = 300;
constexpr int map_columns = 20;
constexpr int map_rows = 12;

// The virtual screen of the program: 640 pixels by 400 reachable scan lines, the map's 384
// lines framed by 8 black lines above and below.
constexpr int screen_width = 640;
constexpr int screen_height = 400;
constexpr int map_top_line = 8;

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    std::va_list args;
    va_start(args, pattern);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), pattern, again);
    va_end(again);
    text.pop_back();
    return text;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "pack_tiles: %s\n", message.c_str());
    std::exit(1);
}

struct IndexedImage {
    int colour_type = 0;
    int bit_depth = 0;
    int width = 0;
    int height = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;  // width x height indices, row by row
};

void on_png_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Decodes `file` into `image`. Stops after the header when the image is not 8-bit indexed or
// not 192x192, leaving the checks to the caller. Returns libpng's complaint, or "" on success.
// Everything that changes after setjmp lives in the caller, so a longjmp skips no destructor.
std::string decode_png(std::FILE* file, IndexedImage& image, std::string& libpng_message) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &libpng_message, on_png_error,
                                             on_png_warning);
    if (png == nullptr) {
        return "libpng could not start";
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return libpng_message.empty() ? "libpng could not start" : libpng_message;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.colour_type = png_get_color_type(png, info);
    image.bit_depth = png_get_bit_depth(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    if (image.colour_type == PNG_COLOR_TYPE_PALETTE && image.bit_depth == 8 &&
        image.width == source_px && image.height == source_px) {
        png_colorp entries = nullptr;
        int entry_count = 0;
        png_get_PLTE(png, info, &entries, &entry_count);
        image.palette.assign(entries, entries + entry_count);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < image.height; ++y) {
                png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                             nullptr);
            }
        }
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return "";
}

// The tile pictures and their palette, as the program stores them.
struct Art {
    std::array<std::uint8_t, sheet_bytes> sheet{};
    std::array<std::uint8_t, palette_bytes> palette{};
};

Art read_tiles(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        fail(format("%s: cannot open: %s", path, std::strerror(errno)));
    }
    IndexedImage image;
    std::string libpng_message;
    const std::string problem = decode_png(file, image, libpng_message);
    std::fclose(file);
    if (!problem.empty()) {
        fail(format("%s: not a readable PNG: %s", path, problem.c_str()));
    }
    if (image.colour_type != PNG_COLOR_TYPE_PALETTE) {
        fail(format("%s: colour type %d, expected an indexed (palette) PNG", path,
                    image.colour_type));
    }
    if (image.bit_depth != 8) {
        fail(format("%s: %d bits per pixel, expected 8", path, image.bit_depth));
    }
    if (image.width != source_px || image.height != source_px) {
        fail(format("%s: %dx%d pixels, expected %dx%d (6 by 6 tiles of 32x32)", path, image.width,
                    image.height, source_px, source_px));
    }
    if (static_cast<int>(image.palette.size()) < art_colours) {
        fail(format("%s: the palette has %zu colours, expected at least %d", path,
                    image.palette.size(), art_colours));
    }

    Art art;
    // Byte 0 of the palette belongs to no colour; colour k is at 1 + 3k. Colours 48 and up are
    // not used by the art and stay 0, as do bytes 766 and 767.
    for (int k = 0; k < art_colours; ++k) {
        const png_color& entry = image.palette[static_cast<std::size_t>(k)];
        const std::array<int, 3> channels = {entry.red, entry.green, entry.blue};
        for (int channel = 0; channel < 3; ++channel) {
            const int wide = channels[static_cast<std::size_t>(channel)];
            const int dac = wide >> 2;
            if (((dac << 2) | (dac >> 4)) != wide) {
                fail(
                    format("%s: palette colour %d is (%d, %d, %d), not 6-bit DAC values widened "
                           "to 8 bits (v << 2 | v >> 4)",
                           path, k, entry.red, entry.green, entry.blue));
            }
            art.palette[static_cast<std::size_t>(1 + 3 * k + channel)] =
                static_cast<std::uint8_t>(dac);
        }
        if (k == 0 && (entry.red | entry.green | entry.blue) != 0) {
            fail(
                format("%s: palette colour 0 is (%d, %d, %d); it must be black, as the program "
                       "shows it",
                       path, entry.red, entry.green, entry.blue));
        }
    }

    // Each tile row is four 8-byte plane groups: group q holds columns q, q + 4, ..., q + 28,
    // exactly what plane q holds of that row on screen.
    for (int tile = 0; tile < art_tiles; ++tile) {
        const int left = tile % grid_tiles_across * tile_px;
        const int top = tile / grid_tiles_across * tile_px;
        for (int row = 0; row < tile_px; ++row) {
            for (int column = 0; column < tile_px; ++column) {
                const int x = left + column;
                const int y = top + row;
                const std::uint8_t colour =
                    image.pixels[static_cast<std::size_t>(y) * source_px + x];
                if (colour >= art_colours) {
                    fail(
                        format("%s: pixel (%d, %d) in tile %d uses colour %d; the art may only "
                               "use colours 0 to %d",
                               path, x, y, tile, colour, art_colours - 1));
                }
                const int q = column % 4;
                const int k = column / 4;
                art.sheet[static_cast<std::size_t>(tile * tile_bytes + row * 32 + q * 8 + k)] =
                    colour;
            }
        }
    }
    return art;
}

// The map as the program stores it: 240 cell bytes, 60 unused zero bytes, every byte raised by
// the scramble amount for its position.
std::array<std::uint8_t, map_bytes> read_map(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(format("%s: cannot open: %s", path, std::strerror(errno)));
    }
    std::array<std::uint8_t, map_bytes> plain{};
    int rows = 0;
    int line_number = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (rows == map_rows) {
            fail(format("%s:%d: more than %d map rows", path, line_number, map_rows));
        }
        if (line.size() != map_columns) {
            fail(format("%s:%d: %zu characters, a map row needs exactly %d", path, line_number,
                        line.size(), map_columns));
        }
        for (int column = 0; column < map_columns; ++column) {
            const auto cell = static_cast<unsigned char>(line[static_cast<std::size_t>(column)]);
            if (cell < 0x20 || cell > 0x7E) {
                fail(format("%s:%d: character 0x%02X in column %d; map cells are printable ASCII",
                            path, line_number, cell, column + 1));
            }
            plain[static_cast<std::size_t>(rows * map_columns + column)] = cell;
        }
        ++rows;
    }
    if (rows != map_rows) {
        fail(format("%s: %d map rows, expected %d", path, rows, map_rows));
    }

    std::array<std::uint8_t, map_bytes> stored{};
    for (int i = 0; i < map_bytes; ++i) {
        const int amount = i % 2 == 0 ? map_scramble_even : map_scramble_odd;
        stored[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(plain[static_cast<std::size_t>(i)] + amount);
    }
    return stored;
}

void write_bytes(std::string& out, const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        out += i % 16 == 0 ? "    " : " ";
        out += format("0x%02x,", bytes[i]);
        if (i % 16 == 15 || i == count - 1) {
            out += '\n';
        }
    }
}

std::string generated_source(const Art& art, const std::array<std::uint8_t, map_bytes>& map) {
    std::string out =
        "// Generated by pack_tiles from tilepan/assets/tiles.png and map.txt: edit those, not "
        "this.\n"
        "#include \"tilepan/assets/tile_assets.hpp\"\n\n"
        "// Tiles 0 to 35; the rest of the sheet (tiles 36 to 61 and the 512-byte tail) is zero.\n"
        "unsigned char tile_sheet[64000] = {\n";
    for (int tile = 0; tile < art_tiles; ++tile) {
        out += format("    // tile %d\n", tile);
        write_bytes(out, art.sheet.data() + tile * tile_bytes, tile_bytes);
    }
    out += "};\n\n// Byte 0, then red, green, blue of colours 0 to 254, then two unused bytes.\n";
    out += "unsigned char tile_palette[768] = {\n";
    write_bytes(out, art.palette.data(), palette_bytes);
    out += "};\n\n// Scrambled: unscramble_map lowers each byte by map_scramble_even or _odd.\n";
    out += "unsigned char scroll_map[300] = {\n";
    write_bytes(out, map.data(), map_bytes);
    out += "};\n";
    return out;
}

void write_text(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::remove(path);
        fail(format("%s: cannot write", path));
    }
}

int tile_of_cell(std::uint8_t cell) {
    if (cell >= 'A' && cell <= 'Z') {
        return cell - 65;
    }
    if (cell >= '0' && cell <= '9') {
        return cell - 22;
    }
    if (cell >= 'a' && cell <= 'd') {
        return cell - 61;
    }
    return -1;
}

// Draws the packed data as the program does (unscramble, then every cell at 32c, 32r + 8) and
// writes it at twice the size across and 2.4 times down, the 4:3 shape of the real screen.
void write_preview(const char* path, const Art& art,
                   const std::array<std::uint8_t, map_bytes>& map) {
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(screen_width) * screen_height, 0);
    for (int r = 0; r < map_rows; ++r) {
        for (int c = 0; c < map_columns; ++c) {
            const int i = r * map_columns + c;
            const int amount = i % 2 == 0 ? map_scramble_even : map_scramble_odd;
            const int tile =
                tile_of_cell(static_cast<std::uint8_t>(map[static_cast<std::size_t>(i)] - amount));
            if (tile < 0) {
                continue;
            }
            for (int y = 0; y < tile_px; ++y) {
                for (int x = 0; x < tile_px; ++x) {
                    const int at = tile * tile_bytes + y * 32 + x % 4 * 8 + x / 4;
                    screen[static_cast<std::size_t>((map_top_line + 32 * r + y) * screen_width +
                                                    32 * c + x)] =
                        art.sheet[static_cast<std::size_t>(at)];
                }
            }
        }
    }

    constexpr int out_width = screen_width * 2;
    constexpr int out_height = screen_height * 12 / 5;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(out_width) * out_height);
    for (int y = 0; y < out_height; ++y) {
        for (int x = 0; x < out_width; ++x) {
            picture[static_cast<std::size_t>(y) * out_width + x] =
                screen[static_cast<std::size_t>(y * 5 / 12) * screen_width + x / 2];
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = out_width;
    image.height = out_height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    std::array<std::uint8_t, 256 * 3> colours{};
    // Colour 0 is forced to black by the program; 255 is never loaded and shows as black here.
    for (int k = 1; k < 255; ++k) {
        for (int channel = 0; channel < 3; ++channel) {
            const int dac = art.palette[static_cast<std::size_t>(1 + 3 * k + channel)];
            colours[static_cast<std::size_t>(3 * k + channel)] =
                static_cast<std::uint8_t>(dac << 2 | dac >> 4);
        }
    }
    if (png_image_write_to_file(&image, path, 0, picture.data(), out_width, colours.data()) == 0) {
        fail(format("%s: cannot write: %s", path, image.message));
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: pack_tiles TILES.png MAP.txt OUT.cpp\n"
                 "       pack_tiles --preview TILES.png MAP.txt OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool preview = argc == 5 && std::string_view(argv[1]) == "--preview";
    if (argc != 4 && !preview) {
        return usage();
    }
    char** paths = argv + (preview ? 2 : 1);
    const Art art = read_tiles(paths[0]);
    const std::array<std::uint8_t, map_bytes> map = read_map(paths[1]);
    if (preview) {
        write_preview(paths[2], art, map);
    } else {
        write_text(paths[2], generated_source(art, map));
    }
    return 0;
}
