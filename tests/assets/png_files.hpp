// Small PNG files for the asset tools' tests: read one, write one.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Just enough PNG reading and writing for the asset tests, through libpng's classic interface
// so that indices and palettes come through exactly as stored.

struct PngPicture {
    int width = 0;
    int height = 0;
    int colour_type = PNG_COLOR_TYPE_PALETTE;
    int bit_depth = 8;
    std::vector<png_color> palette;
    // One byte a sample, row by row: an index per pixel, or red, green, blue for an RGB picture.
    std::vector<std::uint8_t> samples;
};

// Returns false if the file cannot be read as a PNG.
bool read_png(const std::string& path, PngPicture& picture);

// Returns false if the file cannot be written. Bit depths below 8 are packed from the samples.
bool write_png(const std::string& path, const PngPicture& picture);
