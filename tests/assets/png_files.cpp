// Reading and writing small PNG files for the asset tools' tests.
#include "png_files.hpp"

#include <cstdio>

namespace {

// Samples stored per pixel. Both directions build their row stride from it, so reader and writer
// agree on the layout: a 192-pixel row takes 576 bytes as RGB and 192 as palette indices.
int channels(int colour_type) {
    return colour_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
}

// libpng reports errors by longjmp; the caller's picture is the only thing changed after
// setjmp, so no destructor is skipped.
bool read_file(std::FILE* file, PngPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // The null test comes first because png_jmpbuf needs a live png; a later libpng error lands
    // here again with a non-zero value. The picture may then be partly filled.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.colour_type = png_get_color_type(png, info);
    picture.bit_depth = png_get_bit_depth(png, info);
    png_colorp entries = nullptr;
    int entry_count = 0;
    // The entries belong to libpng and go away with the read struct, hence the copy. Without a
    // PLTE chunk the caller's palette stays as it was.
    if (png_get_PLTE(png, info, &entries, &entry_count) != 0) {
        picture.palette.assign(entries, entries + entry_count);
    }
    // Depths 1, 2 and 4 are expanded to one byte a pixel, while bit_depth keeps the stored depth
    // for writing back. This must be requested before png_read_update_info.
    if (picture.bit_depth < 8) {
        png_set_packing(png);
    }
    const int stride = picture.width * channels(picture.colour_type);
    picture.samples.resize(static_cast<std::size_t>(stride) * picture.height);
    // One pass for a plain file, seven for an interlaced one. Each pass revisits the same row
    // buffers, because later passes fill in pixels between those already there.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < picture.height; ++y) {
            png_read_row(png, picture.samples.data() + static_cast<std::size_t>(y) * stride,
                         nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool write_file(std::FILE* file, const PngPicture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), picture.bit_depth, picture.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it out ahead of the pixel
    // rows.
    if (!picture.palette.empty()) {
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    }
    png_write_info(png, info);
    if (picture.bit_depth < 8) {
        png_set_packing(png);
    }
    const int stride = picture.width * channels(picture.colour_type);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.samples.data() + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool read_png(const std::string& path, PngPicture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = read_file(file, picture);
    std::fclose(file);
    return ok;
}

bool write_png(const std::string& path, const PngPicture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = write_file(file, picture);
    // The close comes first so that it happens even after a failed write; it also flushes buffered
    // bytes, so its own failure counts.
    return std::fclose(file) == 0 && ok;
}
