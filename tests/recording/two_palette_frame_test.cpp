// A frame whose DAC changed part-way, written as a PNG and as a GIF and read
// back with libpng's and giflib's decoders: every row in the colours it was
// shown in. A frame of one palette stays an indexed PNG.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/gif_recorder.hpp"
#include "host/png_writer.hpp"

namespace {

constexpr int width = 4, height = 4;
// Full 8-bit intensity; the DAC entries in two_palettes use 63, the 6-bit maximum, for the same
// colours.
constexpr vga::Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

// Index 1 in every pixel but the last column's (index 2, blue throughout);
// index 1 is red in rows 0-1, green from `first_green` on.
vga::Frame two_palettes(int first_green) {
    vga::Frame f;
    f.width = width;
    f.height = height;
    f.pixels.assign(width * height, 1);
    for (int y = 0; y < height; ++y) {
        // A second index whose colour the change leaves alone, to show that only index 1 turns
        // green.
        f.pixels[static_cast<std::size_t>(y) * width + 3] = 2;
    }
    f.palette[1] = red;
    f.palette[2] = blue;
    f.dac6[1] = vga::Rgb{63, 0, 0};
    f.dac6[2] = vga::Rgb{0, 0, 63};
    // A first_green equal to height means no row is green: no change is recorded and the frame
    // keeps one palette. With 2, one change starts at row 2.
    if (first_green < height) {
        vga::PaletteChange c;
        c.first_row = first_green;
        // A change carries a whole palette, so it starts as a copy of the frame's; without that,
        // index 2 would lose its blue from first_green on.
        c.palette = f.palette;
        c.dac6 = f.dac6;
        c.palette[1] = green;
        c.dac6[1] = vga::Rgb{0, 63, 0};
        f.palette_changes.push_back(c);
    }
    return f;
}

// The seed goes after the extension, as in two_palettes.png0 for seed 0. libpng and giflib know a
// file by its content, not by this ending.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            (name + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
        .string();
}

TEST(TwoPaletteFrame, PngIsTrueColourWithEachRowInItsPalette) {
    struct Case {
        int first_green;
        bool indexed;
    };
    for (const Case c : {Case{2, false}, Case{height, true}}) {
        SCOPED_TRACE(c.first_green);
        const vga::Frame f = two_palettes(c.first_green);
        const std::string path = temp_path("two_palettes.png");
        std::string error;
        ASSERT_TRUE(host::write_png(path, f, &error)) << error;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        // Must come before the format is overwritten: here it still describes the file itself, and
        // the colour map flag tells an indexed PNG from a true-colour one.
        EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, c.indexed);
        // Asking for RGB makes libpng expand both kinds of file to three bytes a pixel, so one
        // loop checks both cases. PNG_IMAGE_SIZE depends on this format too.
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        std::filesystem::remove(path);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows are packed without padding: pixel (1, 2) starts at byte 3 * (2 * 4 + 1) =
                // 27.
                const std::uint8_t* p = rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
                const vga::Rgb want = x == 3 ? blue : y < c.first_green ? red : green;
                EXPECT_EQ((vga::Rgb{p[0], p[1], p[2]}), want) << x << "," << y;
            }
        }
    }
}

TEST(TwoPaletteFrame, GifImageShowsEachRowInItsPalette) {
    const std::string path = temp_path("two_palettes.gif");
    host::GifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, &error)) << error;
    vga::Frame one = two_palettes(height);  // the GIF's global table
    recorder.add(one);
    vga::Frame f = two_palettes(2);
    f.time_ps = 100'000'000'000;  // a tenth of a second on
    recorder.add(f);
    // The end time is in picoseconds as well: 0.2 s, which leaves the second frame a tenth of a
    // second.
    ASSERT_TRUE(recorder.close(200'000'000'000, &error)) << error;

    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(gif, nullptr) << GifErrorString(err);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // Guards the access to image 1 below; more images than two are allowed.
    ASSERT_GE(gif->ImageCount, 2);
    const SavedImage& image = gif->SavedImages[1];
    // An image without a colour table of its own is shown in the GIF's global one.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_NE(map, nullptr);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The raster is indexed by the frame's width with no offset, which relies on the
            // second image covering the whole 4 by 4 picture.
            const GifColorType c = map->Colors[image.RasterBits[y * width + x]];
            const vga::Rgb want = x == 3 ? blue : y < 2 ? red : green;
            EXPECT_EQ((vga::Rgb{c.Red, c.Green, c.Blue}), want) << x << "," << y;
        }
    }
    DGifCloseFile(gif, &err);
    std::filesystem::remove(path);
}

}  // namespace
