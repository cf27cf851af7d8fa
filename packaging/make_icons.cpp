// make_icons: launcher icons cut from a frame a program drew, or drawn by hand at small sizes.
//
//   make_icons FRAME.png X Y WIDTH HEIGHT OUTDIR NAME SIZE[=ART.txt]...
//
// Takes the rectangle at (X, Y) of FRAME.png (a screenshot, with its pHYs pixel shape) and
// writes it as OUTDIR/SIZExSIZE/apps/NAME.png for each SIZE, the hicolor theme's layout. The
// rectangle must be square as shown: 150x125 of a 320x200 frame, whose pixels are 5:6, is. Each
// icon pixel is the average of the frame pixels it covers, parts of pixels weighed by area.
//
// A frame shrunk to 16x16 is a blur, so a size may instead name a picture drawn for it,
// SIZE=ART.txt: a text file of colour lines, each one character, " = " and #rrggbb, then SIZE
// rows of SIZE such characters, one a pixel; lines starting with '#' are comments.
//
// Any problem ends the tool with one line on stderr naming it and exit status 1.

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    double pixel_aspect = 1.0;       // width over height of one pixel as shown
    std::vector<unsigned char> rgb;  // row by row
};

int fail(const std::string& message) {
    std::fprintf(stderr, "make_icons: %s\n", message.c_str());
    return 1;
}

void on_png_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Any PNG as 8-bit RGB, with the pixel shape its pHYs chunk gives (square without one).
std::string read_rgb(const std::string& path, Picture* picture) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot open " + path + ": check the path";
    }
    std::string message;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return path + " is not a readable PNG (" + message + ")";
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture->width = static_cast<int>(png_get_image_width(png, info));
    picture->height = static_cast<int>(png_get_image_height(png, info));
    png_uint_32 x_per_unit = 0;
    png_uint_32 y_per_unit = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x_per_unit, &y_per_unit, &unit) && x_per_unit > 0 &&
        y_per_unit > 0) {
        picture->pixel_aspect = static_cast<double>(y_per_unit) / x_per_unit;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(picture->width) * 3;
    picture->rgb.assign(row_bytes * picture->height, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < picture->height; ++y) {
            png_read_row(png, picture->rgb.data() + row_bytes * y, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return "";
}

// The rectangle's area-weighted average over each of size x size icon pixels.
std::vector<unsigned char> scale(const Picture& frame, int x0, int y0, int w, int h, int size) {
    std::vector<unsigned char> icon(static_cast<std::size_t>(size) * size * 3);
    const double step_x = static_cast<double>(w) / size;
    const double step_y = static_cast<double>(h) / size;
    for (int iy = 0; iy < size; ++iy) {
        const double top = y0 + iy * step_y;
        const double bottom = top + step_y;
        for (int ix = 0; ix < size; ++ix) {
            const double left = x0 + ix * step_x;
            const double right = left + step_x;
            double sum[3] = {0, 0, 0};
            // The last icon pixel's edge can land a rounding error past the
            // rectangle: never read beyond it.
            const int y_end = std::min(static_cast<int>(std::ceil(bottom)), y0 + h);
            const int x_end = std::min(static_cast<int>(std::ceil(right)), x0 + w);
            for (int y = static_cast<int>(top); y < y_end; ++y) {
                const double cover_y = std::min<double>(y + 1, bottom) - std::max<double>(y, top);
                for (int x = static_cast<int>(left); x < x_end; ++x) {
                    const double cover =
                        cover_y * (std::min<double>(x + 1, right) - std::max<double>(x, left));
                    const unsigned char* p =
                        &frame.rgb[(static_cast<std::size_t>(y) * frame.width + x) * 3];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += cover * p[c];
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double v = sum[c] / (step_x * step_y);
                icon[(static_cast<std::size_t>(iy) * size + ix) * 3 + c] =
                    static_cast<unsigned char>(std::lround(std::min(255.0, v)));
            }
        }
    }
    return icon;
}

// A drawn icon (see the top): its pixels as RGB, or the problem, naming the line and the fix.
std::string read_art(const std::string& path, int size, std::vector<unsigned char>* icon) {
    std::ifstream file(path);
    if (!file) {
        return "cannot open " + path + ": check the path";
    }
    std::map<char, unsigned long> colours;
    icon->clear();
    int rows = 0;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = path + " line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (rows == 0 && line.size() == 11 && line.compare(1, 4, " = #") == 0) {
            char* end = nullptr;
            const unsigned long rgb = std::strtoul(line.c_str() + 5, &end, 16);
            if (*end != '\0') {
                return where + "a colour is #rrggbb, six hexadecimal digits";
            }
            colours[line[0]] = rgb;
            continue;
        }
        if (static_cast<int>(line.size()) != size || rows == size) {
            return where + "the picture is " + std::to_string(size) + " rows of " +
                   std::to_string(size) + " characters: make it so";
        }
        for (const char c : line) {
            const auto it = colours.find(c);
            if (it == colours.end()) {
                return where + "'" + std::string(1, c) + "' has no colour: add a line such as \"" +
                       std::string(1, c) + " = #rrggbb\" above the picture";
            }
            icon->push_back(static_cast<unsigned char>(it->second >> 16));
            icon->push_back(static_cast<unsigned char>(it->second >> 8));
            icon->push_back(static_cast<unsigned char>(it->second));
        }
        ++rows;
    }
    if (rows != size) {
        return path + " has " + std::to_string(rows) + " rows of pixels: draw " +
               std::to_string(size);
    }
    return "";
}

bool whole_number(const char* text, int* n) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 1 << 16) {
        return false;
    }
    *n = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 9) {
        return fail("usage: make_icons FRAME.png X Y WIDTH HEIGHT OUTDIR NAME SIZE[=ART.txt]...");
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (!whole_number(argv[2], &x) || !whole_number(argv[3], &y) || !whole_number(argv[4], &w) ||
        !whole_number(argv[5], &h) || w == 0 || h == 0) {
        return fail(
            "the rectangle X Y WIDTH HEIGHT must be whole numbers, with a width and height");
    }
    Picture frame;
    if (const std::string problem = read_rgb(argv[1], &frame); !problem.empty()) {
        return fail(problem);
    }
    if (x + w > frame.width || y + h > frame.height) {
        return fail("the rectangle " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                    std::to_string(x) + "," + std::to_string(y) + " does not fit in the " +
                    std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                    " frame: choose one inside it");
    }
    const double shown_aspect = w * frame.pixel_aspect / h;
    if (std::abs(shown_aspect - 1.0) > 0.02) {
        return fail("the rectangle " + std::to_string(w) + "x" + std::to_string(h) +
                    " is not square as shown (width over height " + std::to_string(shown_aspect) +
                    "): change its width or height");
    }
    const std::filesystem::path out_dir = argv[6];
    const std::string name = argv[7];
    for (int i = 8; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::string size_text = arg.substr(0, equals);
        int size = 0;
        if (!whole_number(size_text.c_str(), &size) || size == 0) {
            return fail("bad icon size '" + arg +
                        "': give a whole number of pixels, or SIZE=ART.txt");
        }
        std::vector<unsigned char> icon;
        if (equals == std::string::npos) {
            icon = scale(frame, x, y, w, h, size);
        } else if (const std::string problem = read_art(arg.substr(equals + 1), size, &icon);
                   !problem.empty()) {
            return fail(problem);
        }
        const std::string dims = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = out_dir / dims / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string path = (dir / (name + ".png")).string();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size);
        image.height = static_cast<png_uint_32>(size);
        image.format = PNG_FORMAT_RGB;
        if (ec || png_image_write_to_file(&image, path.c_str(), 0, icon.data(), 0, nullptr) == 0) {
            std::remove(path.c_str());
            return fail("cannot write " + path + ": check that " + out_dir.string() +
                        " is writable");
        }
    }
    return 0;
}
