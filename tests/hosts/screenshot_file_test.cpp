// Tests of the screenshot key's numbered files.
#include "host/screenshot_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "host/png_writer.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// Checks how numbered files get their names: some tests save real PNGs into a folder of their own,
// and another drives take_numbered_name with lambdas that return errno values. TempDir creates
// that folder when constructed and removes it with its contents when destroyed, so an ASSERT that
// returns early still cleans up. The object's address in the name keeps two live folders of one
// process apart.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() /
        ("screenshot-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// Eight different indices, so a pixel moved or lost on the way through the PNG shows in the
// comparison.
vga::Frame small_picture() {
    vga::Frame f;
    f.width = 4;
    f.height = 2;
    f.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    f.palette[2] = {10, 20, 30};
    f.aspect_x = 5;
    f.aspect_y = 6;
    return f;
}

TEST(ScreenshotFile, TakesTheNextFreeNumberAndNeverReplaces) {
    TempDir dir;
    const vga::Frame picture = small_picture();
    std::string path, error;
    ASSERT_TRUE(save_numbered_png(dir.path.string(), "warpfield", picture, &path, &error)) << error;
    EXPECT_EQ(fs::path(path).filename(), "warpfield-0001.png");

    // The temporary stream closes at the end of this statement, so the 14 bytes are written before
    // the next save looks for a number.
    std::ofstream(dir.path / "warpfield-0002.png") << "someone else's";
    ASSERT_TRUE(save_numbered_png(dir.path.string(), "warpfield", picture, &path, &error)) << error;
    EXPECT_EQ(fs::path(path).filename(), "warpfield-0003.png");
    EXPECT_EQ(fs::file_size(dir.path / "warpfield-0002.png"), 14u) << "left alone";

    vga::Frame back;
    ASSERT_TRUE(read_png(path, &back, &error)) << error;
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_EQ(back.palette[2], picture.palette[2]);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3) << "no temporary file left behind";
}

TEST(ScreenshotFile, AMissingFolderIsAnErrorNamingIt) {
    TempDir dir;
    std::string path, error;
    const std::string missing = (dir.path / "no-such-folder").string();
    EXPECT_FALSE(save_numbered_png(missing, "tilepan", small_picture(), &path, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// Every number taken, or a failure other than "there is something there":
// the loop stops, and the message names the whole range.
TEST(ScreenshotFile, NumberedNamesStopAtTheFirstFailureOrTheLastNumber) {
    std::string file;
    int tries = 0;
    // EEXIST sends the loop to the next number; 0 or another error ends it and is returned. The
    // calls here give EEXIST, EEXIST, 0, so the third name is kept.
    EXPECT_EQ(
        take_numbered_name(
            "tilepan", ".mp4", [&](const std::string&) { return ++tries < 3 ? EEXIST : 0; }, &file),
        0);
    EXPECT_EQ(file, "tilepan-0003.mp4");
    EXPECT_EQ(take_numbered_name(
                  "tilepan", ".mp4", [](const std::string&) { return EACCES; }, &file),
              EACCES);
    EXPECT_EQ(file, "tilepan-0001.mp4");
    // The next lambda counts in the same variable, so it must restart at 0 for the total to equal
    // most_numbered_files.
    tries = 0;
    EXPECT_EQ(take_numbered_name(
                  "tilepan", ".mp4", [&](const std::string&) { return ++tries, EEXIST; }, &file),
              EEXIST);
    EXPECT_EQ(tries, most_numbered_files);
    EXPECT_EQ(no_free_number("video", "", "tilepan", ".mp4"),
              "no free video name in the current folder: tilepan-0001.mp4 to tilepan-9999.mp4 "
              "are all taken (move them away, or use --screenshot-dir)");
}

}  // namespace
}  // namespace host
