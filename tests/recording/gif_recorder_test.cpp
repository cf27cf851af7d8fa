// The GIF recorder's timing, read back with giflib's decoder: delays add up
// to the time each picture was shown, however long, and frames that carry
// only time change no pixel.
#include "host/gif_recorder.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t ps_per_cs = 10'000'000'000;
constexpr int width = 4, height = 2;

// A picture filled with one colour index, which names it.
vga::Frame picture(int id, std::int64_t time_cs) {
    vga::Frame f;
    f.width = width;
    f.height = height;
    f.pixels.assign(width * height, static_cast<std::uint8_t>(id));
    for (int i = 0; i < 256; ++i) {
        f.dac6[i] = f.palette[i] = vga::Rgb{static_cast<std::uint8_t>(i), 0, 0};
    }
    f.time_ps = time_cs * ps_per_cs;
    return f;
}

// What a viewer shows: each frame's delay and the picture on the canvas
// while it lasts (the colour every pixel has then, or -1 for a mix).
struct Shown {
    int delay_cs;
    int picture;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.delay_cs << " cs, picture " << s.picture << "}";
}

std::vector<Shown> play(const std::string& path) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    EXPECT_NE(gif, nullptr) << GifErrorString(err);
    if (!gif) {
        return {};
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    std::vector<int> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, -1);
    std::vector<Shown> shown;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK) << "frame " << i;
        // Every frame stays for the next to draw over: nothing is cleared.
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT) << "frame " << i;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index != gcb.TransparentColor) {
                    canvas[(d.Top + y) * gif->SWidth + d.Left + x] = index;
                }
            }
        }
        const bool one =
            std::all_of(canvas.begin(), canvas.end(), [&](int c) { return c == canvas.front(); });
        shown.push_back({gcb.DelayTime, one ? canvas.front() : -1});
    }
    DGifCloseFile(gif, &err);
    return shown;
}

class GifTiming : public ::testing::Test {
protected:
    std::string path_ = (std::filesystem::path(::testing::TempDir()) /
                         (std::string("gif_timing_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif"))
                            .string();
    void TearDown() override { std::filesystem::remove(path_); }
};

TEST_F(GifTiming, DelaysAddUpToTheTimeEachPictureWasShown) {
    struct Added {
        int picture;
        std::int64_t time_cs;
    };
    struct Case {
        const char* what;
        std::vector<Added> frames;
        std::int64_t end_cs;
        std::vector<Shown> expected;
    };
    // The machine hands over every retrace's frame, so a still arrives again
    // and again; the repeats below stand for those. The first case's delays
    // sum to its 713 s.
    const Case cases[] = {
        {"a still of 713 s (its 16-bit delay once wrapped to 58 s)",
         {{1, 0}, {1, 30000}, {1, 60000}, {1, 71000}},
         71300,
         {{65535, 1}, {5765, 1}}},
        {"a still of exactly the longest delay, 655.35 s", {{1, 0}}, 65535, {{65535, 1}}},
        {"one hundredth more: no piece is left under 2 cs", {{1, 0}}, 65536, {{65534, 1}, {2, 1}}},
        {"two longest delays and 1 cs", {{1, 0}}, 131071, {{65535, 1}, {65534, 1}, {2, 1}}},
        {"a long still between two pictures",
         {{1, 0}, {1, 50000}, {2, 80000}},
         80100,
         {{65535, 1}, {14465, 1}, {100, 2}}},
        {"the last picture lasts until the run ends, not one frame",
         {{1, 0}, {2, 50}},
         300,
         {{50, 1}, {250, 2}}},
        {"a last picture shown under 2 cs still lasts 2", {{1, 0}, {2, 50}}, 51, {{50, 1}, {2, 2}}},
        {"pictures under 2 cs apart merge into the newer one",
         {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 7}},
         10,
         {{2, 2}, {5, 4}, {3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::GifRecorder gif;
        std::string error;
        ASSERT_TRUE(gif.open(path_, &error)) << error;
        for (const Added& a : c.frames) {
            gif.add(picture(a.picture, a.time_cs));
        }
        ASSERT_TRUE(gif.close(c.end_cs * ps_per_cs, &error)) << error;
        const std::vector<Shown> shown = play(path_);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(gif.frames_written(), c.expected.size());
    }
}

// A frame that carries only time costs a few bytes, not the picture again.
TEST_F(GifTiming, TimeOnlyFramesAreTiny) {
    const auto size_of_still = [&](std::int64_t end_cs) {
        host::GifRecorder gif;
        std::string error;
        EXPECT_TRUE(gif.open(path_, &error)) << error;
        vga::Frame f = picture(1, 0);
        f.width = 320;
        f.height = 200;
        f.pixels.resize(64000);
        for (int i = 0; i < 64000; ++i) {
            f.pixels[i] = static_cast<std::uint8_t>(i * 7919 >> 5);  // hard to compress
        }
        gif.add(f);
        EXPECT_TRUE(gif.close(end_cs * ps_per_cs, &error)) << error;
        return std::filesystem::file_size(path_);
    };
    const auto one = size_of_still(60000);
    const auto ten_frames = size_of_still(9 * 65535 + 60000);
    EXPECT_LE(ten_frames - one, 9u * 32);
}

}  // namespace
