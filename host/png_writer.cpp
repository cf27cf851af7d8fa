// PNG files of frames, written through libpng into a descriptor, and read back.
#include "host/png_writer.hpp"

#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output_file.hpp"
#include "host/shown.hpp"

namespace host {

namespace {

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) {
            std::fclose(f);
        }
    }
};

// libpng's own handlers print to standard error; ours only note and unwind.
void quiet_error(png_structp png, png_const_charp) {
    longjmp(png_jmpbuf(png), 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// The encoded file, gathered and written with one write() rather than one
// for each piece libpng hands over (about ten a frame).
struct Sink {
    int fd;
    std::string bytes;
};

void gather(png_structp png, png_bytep data, png_size_t size) {
    static_cast<Sink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), size);
}

void flush_nothing(png_structp) {}

// The encoder's set-up and ending, around `write`, which sets the header and
// writes the rows. libpng's errors come back here by longjmp, past `write`'s
// frame: it keeps nothing there that needs destroying.
template <typename Write>
bool encode(int fd, std::string* error, const Write& write) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    Sink sink{fd, {}};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "the PNG encoder failed";
        return false;
    }
    png_set_write_fn(png, &sink, gather, flush_nothing);
    write(png, info);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (const int err = write_all(fd, sink.bytes.data(), sink.bytes.size()); err != 0) {
        *error = why_cannot_write(err);
        return false;
    }
    return true;
}

}  // namespace

bool encode_png(int fd, const vga::Frame& frame, std::string* error) {
    // A frame whose DAC changed part-way can't be one palette's indices: it
    // is written in true colour, each row through its own palette.
    const bool indexed = frame.one_palette();
    std::vector<png_byte> rgb(indexed ? 0 : static_cast<std::size_t>(frame.width) * 3);
    return encode(fd, error, [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                     static_cast<png_uint_32>(frame.height), 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (indexed) {
            png_color plte[256];
            for (int i = 0; i < 256; ++i) {
                plte[i] = png_color{frame.palette[i].r, frame.palette[i].g, frame.palette[i].b};
            }
            png_set_PLTE(png, info, plte, 256);
        }
        // pHYs gives pixels per unit along x and y: a pixel aspect_x wide and
        // aspect_y tall means aspect_y pixels per unit across, aspect_x down.
        png_set_pHYs(png, info, static_cast<png_uint_32>(frame.aspect_y),
                     static_cast<png_uint_32>(frame.aspect_x), PNG_RESOLUTION_UNKNOWN);
        png_write_info(png, info);
        for (int y = 0; y < frame.height; ++y) {
            const std::uint8_t* row =
                frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
            if (indexed) {
                png_write_row(png, row);
                continue;
            }
            frame.row_rgb(y, rgb.data());
            png_write_row(png, rgb.data());
        }
    });
}

bool encode_rgb_png(int fd, int width, int height, const std::uint8_t* rgb, std::string* error) {
    return encode(fd, error, [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
        }
    });
}

bool write_png(const std::string& path, const vga::Frame& frame, std::string* error) {
    OutputFile file;
    std::string why;
    if (!file.open(path, &why) || !encode_png(file.fd(), frame, &why) || !file.commit(&why)) {
        *error = "cannot write " + shown(path) + ": " + why;
        return false;
    }
    return true;
}

bool read_png(const std::string& path, vga::Frame* frame, std::string* error) {
    File file;
    file.f = std::fopen(path.c_str(), "rb");
    if (!file.f) {
        *error = "cannot read " + shown(path) + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "cannot read " + shown(path) + ": out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = "cannot read " + shown(path) + ": not a readable PNG";
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = path + " is not an 8-bit indexed PNG";
        return false;
    }
    frame->width = static_cast<int>(png_get_image_width(png, info));
    frame->height = static_cast<int>(png_get_image_height(png, info));
    frame->pixels.assign(static_cast<std::size_t>(frame->width) * frame->height, 0);
    png_colorp plte = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &plte, &n);
    frame->palette = {};
    for (int i = 0; i < n && i < 256; ++i) {
        frame->palette[i] = vga::Rgb{plte[i].red, plte[i].green, plte[i].blue};
        frame->dac6[i] = vga::Rgb{static_cast<std::uint8_t>(plte[i].red >> 2),
                                  static_cast<std::uint8_t>(plte[i].green >> 2),
                                  static_cast<std::uint8_t>(plte[i].blue >> 2)};
    }
    png_uint_32 xppu = 1, yppu = 1;
    int unit = 0;
    if (png_get_pHYs(png, info, &xppu, &yppu, &unit)) {
        frame->aspect_x = static_cast<int>(yppu);
        frame->aspect_y = static_cast<int>(xppu);
    }
    for (int y = 0; y < frame->height; ++y) {
        png_read_row(png, frame->pixels.data() + static_cast<std::size_t>(y) * frame->width,
                     nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace host
