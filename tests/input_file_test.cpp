// The settings file's and key scripts' reading, and the one function that shows outside values
// in messages: the cases a hostile input or an odd file makes.
#include "platform/input_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "host/output_file.hpp"
#include "host/screenshot_file.hpp"
#include "host/shown.hpp"
#include "platform/key_script.hpp"
#include "platform/options.hpp"
#include "platform/settings.hpp"

namespace {

using host::shown;

TEST(Shown, EscapesWhatActsOnATerminalAndKeepsPrintableUtf8) {
    struct Case {
        std::string value, shown;
    };
    // A hex escape in a C++ literal takes in every hex digit that follows it, so a string is split
    // where its next character is one: \x9c followed directly by "ber" would be read as \x9cbe.
    // The backslash is itself escaped, so text that already holds the four characters \x0a can't
    // pass for an escaped newline.
    const Case cases[] = {
        {"plain/path.gif", "plain/path.gif"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {"\x1b[2J", "\\x1b[2J"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\x5cslash"},
        {"Bilder/\xc3\x9c"
         "ber",
         "Bilder/\xc3\x9c"
         "ber"},  // U+00DC: kept
        {"c1\xc2\x9b"
         "31m",
         "c1\\xc2\\x9b31m"},  // U+009B, the CSI: escaped
        {"bidi\xe2\x80\xae"
         "fig.exe",
         "bidi\\xe2\\x80\\xaefig.exe"},                     // U+202E
        {"line\xe2\x80\xa8sep", "line\\xe2\\x80\\xa8sep"},  // U+2028
        {"bad\xff", "bad\\xff"},                            // no UTF-8
        {"cut\xe2\x82", "cut\\xe2\\x82"},                   // a sequence cut short
        {"long\xc0\xaf", "long\\xc0\\xaf"},                 // an overlong '/'
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},          // a surrogate
    };
    // The label of a failing case is the escaped form, because the raw value would act on the
    // terminal that shows the test's output.
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.value), c.shown) << c.shown;
    }
}

TEST(Shown, ALongValueIsCutInTheMiddleAtAWholeCharacter) {
    // A value exactly at the bound comes back whole.
    EXPECT_EQ(shown(std::string(host::most_shown_bytes, 'x')),
              std::string(host::most_shown_bytes, 'x'));
    const std::string long_value = std::string(1'000'000, 'a') + "END";
    const std::string s = shown(long_value);
    // The first 60 and the last 40 bytes are kept. The tail is 37 letters and the 3 of END, and
    // the number in the middle is the length of the whole value, 1,000,000 + 3.
    EXPECT_EQ(s, std::string(60, 'a') + "...(1000003 bytes)..." + std::string(37, 'a') + "END");
    // Two-byte characters throughout: the cut never leaves half of one.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) {
        umlauts += "\xc3\xbc";
    }
    const std::string u = shown(umlauts);
    // Half a character is not valid UTF-8 and would be shown as \x escapes, so finding none proves
    // both cuts fell between characters. The 60 bytes of the head are 30 whole two-byte
    // characters.
    EXPECT_EQ(u.find("\\x"), std::string::npos) << u;
    EXPECT_EQ(u.substr(0, 60), umlauts.substr(0, 60));
}

TEST(Messages, AFixJoinsTheBracketAlreadyThere) {
    // A message that already ends in a bracket has the fix added inside it after a comma; one
    // without gets a bracket of its own, as the next case shows.
    EXPECT_EQ(host::with_fix("permission denied (choose a folder you may write in)",
                             "or choose another folder with --screenshot-dir"),
              "permission denied (choose a folder you may write in, or choose another folder "
              "with --screenshot-dir)");
    EXPECT_EQ(host::with_fix("Bad address", "or choose another folder"),
              "Bad address (or choose another folder)");
    // A screenshot key's folder gone since the start: one bracket, not two in a row.
    std::string path;
    std::string error;
    EXPECT_FALSE(host::save_numbered_png("/nonexistent-folder", "warpfield", {}, &path, &error));
    EXPECT_EQ(error,
              "cannot save a screenshot in /nonexistent-folder: its folder does not exist (make "
              "it first, or choose another folder with --screenshot-dir)");
}

TEST(Messages, ALockWhoseHolderCannotBeFoundIsAnotherRunOnce) {
    const std::string path = ::testing::TempDir() + "/held.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open file, so it lasts until fd is closed at the end of the test.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Held by this process alone, which lock_holder never names: as when the holder has just
    // ended, "another run", never "another run (another run)".
    EXPECT_EQ(host::lock_holder(fd), "another run");
    ::close(fd);
}

class InputFileTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    std::string dir = ::testing::TempDir() + "/input_file_test_" + std::to_string(::getpid());
    void SetUp() override { ::mkdir(dir.c_str(), 0700); }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Reads path with a fixed noun and a fixed piece of advice, "key script" and "name a file",
    // which is why those words turn up in the messages expected below. A test that passes no
    // waiting function hands over an empty one.
    platform::InputRead read(const std::string& path, std::string* text, std::string* error,
                             std::function<void()> waiting = {}) {
        return platform::read_input({path, "key script", "name a file", std::move(waiting)}, text,
                                    error);
    }
};

TEST_F(InputFileTest, FilesFoldersAndWhatIsTooLong) {
    std::string text;
    std::string error;
    EXPECT_EQ(read(dir + "/none", &text, &error), platform::InputRead::missing);
    // A missing folder on the way counts as missing too, while a path that exists but can't be
    // used, such as the folder in the next check, is failed and sets a message.
    EXPECT_EQ(read(dir + "/none/deeper", &text, &error), platform::InputRead::missing);
    EXPECT_EQ(read(dir, &text, &error), platform::InputRead::failed);
    EXPECT_EQ(error, "cannot read the key script " + dir + ": it is a folder (name a file)");
    {
        // Each stream is a temporary that closes at the end of its own statement, so both files
        // are complete on disk before they are read. They lie on either side of the bound: exactly
        // at it is read, one byte more is refused.
        std::ofstream(dir + "/exact") << std::string(platform::most_input_bytes, 'x');
        std::ofstream(dir + "/over") << std::string(platform::most_input_bytes + 1, 'x');
    }
    EXPECT_EQ(read(dir + "/exact", &text, &error), platform::InputRead::read);
    EXPECT_EQ(text.size(), platform::most_input_bytes);
    EXPECT_EQ(read(dir + "/over", &text, &error), platform::InputRead::failed);
    EXPECT_EQ(error, "the key script " + dir +
                         "/over is over 1 MB (1048576 bytes), more than any key script a "
                         "person writes: is it the right file?");
    // A device that never ends is refused at the bound, not read for ever.
    EXPECT_EQ(read("/dev/zero", &text, &error), platform::InputRead::failed);
    // The text held the whole of /exact earlier, so this also shows that a refused read leaves
    // neither old nor partial content behind.
    EXPECT_TRUE(text.empty());
    // An input that ends at once is a successful read of nothing, not a missing file.
    EXPECT_EQ(read("/dev/null", &text, &error), platform::InputRead::read);
    EXPECT_TRUE(text.empty());
}

TEST_F(InputFileTest, AFifoIsWaitedOnAfterANoteAndReadOnceItsWriterHasWritten) {
    const std::string fifo = dir + "/keys.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer starts 1.5 seconds late, which is past the one second after which the note is
    // due. Its stream closes at the end of the statement, and that gives the reader its end of
    // file.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::ofstream(fifo) << "x +30\nright\n";
    });
    int notes = 0;
    std::string text;
    std::string error;
    // This must not be an ASSERT: returning here would skip the join, and destroying a thread that
    // is still joinable ends the whole program.
    EXPECT_EQ(read(fifo, &text, &error, [&] { ++notes; }), platform::InputRead::read) << error;
    writer.join();
    EXPECT_EQ(text, "x +30\nright\n");
    EXPECT_EQ(notes, 1);  // said once, after a second of nothing
}

TEST_F(InputFileTest, AnInheritedPipeIsReadFromItsDescriptorToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Three bytes fit in the pipe's own buffer, so the write returns although nobody is reading
    // yet.
    ASSERT_EQ(::write(ends[1], "esc", 3), 3);
    ::close(ends[1]);  // the writer has gone before the read: reopening would wait for ever
    std::string text;
    std::string error;
    EXPECT_EQ(read("/dev/fd/" + std::to_string(ends[0]), &text, &error), platform::InputRead::read)
        << error;
    EXPECT_EQ(text, "esc");
    ::close(ends[0]);
}

TEST(KeyScriptBounds, AWordOverTheBoundIsRefusedAndNoNearWordIsSought) {
    platform::KeyScript s;
    std::string error;
    // One byte over the bound. The message below gives 257 bytes, so this test also pins
    // most_word_bytes at 256.
    const std::string word(platform::most_word_bytes + 1, 'r');
    EXPECT_FALSE(platform::parse_key_script("x " + word, &s, &error));
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest of it open.
    EXPECT_EQ(error.rfind("a word of 257 bytes in the key script ('", 0), 0u) << error;
    EXPECT_TRUE(platform::nearest_word(std::string(100'000, 'a'), {"a", "aa"}).empty());
    // Near words are still found for the words people type.
    EXPECT_EQ(platform::nearest_word("rigth", {"right", "left"}), "right");
    EXPECT_EQ(platform::nearest_word("RIGHT", {"right", "left"}), "right");
}

TEST(KeyScriptBounds, AFilesTextNamesItsLines) {
    platform::KeyScript s;
    std::string error;
    // The comment ends with its line, and neither the carriage return nor the empty line makes a
    // step. What remains is x, +2 and esc: three steps.
    ASSERT_TRUE(platform::parse_key_file_text("x # a comment\r\n\n+2 esc", "k.txt", &s, &error))
        << error;
    EXPECT_EQ(s.steps.size(), 3u);
    EXPECT_FALSE(platform::parse_key_file_text("x\n\nrigth\n", "k\x1b.txt", &s, &error));
    EXPECT_EQ(error, "unknown key 'rigth' in k\\x1b.txt line 3: did you mean 'right'?");
}

TEST(OptionsOnce, KeysAtFileIsReadAfterParsingAndTheLastScriptWins) {
    // Parsing names the file and reads nothing: run() reads only the script that wins, once.
    const platform::ParseResult r =
        platform::parse_options({"--keys", "@/nonexistent/keys.txt", "--keys", "x"});
    // The first script names a file that doesn't exist, so an empty error shows that it was not
    // opened. The later --keys x also clears keys_file, leaving one script to run.
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.keys_file.empty());
    ASSERT_TRUE(r.options.keys);
    EXPECT_EQ(r.options.keys->steps.size(), 1u);
    // A file given last stays as a path without its @, for reading later.
    const platform::ParseResult file = platform::parse_options({"--keys", "@/dev/zero"});
    EXPECT_TRUE(file.error.empty()) << file.error;
    EXPECT_EQ(file.options.keys_file, "/dev/zero");
}

TEST(OptionsOnce, AnOutputGivenTwiceWithTwoPathsIsNamedAndTheCaseOfAnExtensionIsFree) {
    struct Case {
        std::vector<std::string> args;
        std::string repeated;
    };
    const Case cases[] = {
        {{"--record", "a.gif", "--record", "b.gif"},
         "--record a.gif and --record b.gif: a run writes one GIF recording, and the second "
         "would drop the first (keep one of them)"},
        {{"--record", "a.gif", "--record", "b.MP4"}, ""},  // a GIF and a video: both made
        {{"--record", "a.gif", "--record", "a.gif"}, ""},  // the same file twice: one
        {{"--frames-dir", "a", "--frames-dir", "b"},
         "--frames-dir a and --frames-dir b: a run writes one frames folder, and the second "
         "would drop the first (keep one of them)"},
    };
    for (const Case& c : cases) {
        const platform::ParseResult r = platform::parse_options(c.args);
        // A repeated output is not a parsing error: it is reported apart, in repeated_output, and
        // error stays empty.
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.repeated_output, c.repeated);
    }
    EXPECT_TRUE(
        platform::parse_options({"--screenshot", "x.PNG", "--record", "y.WebM"}).error.empty());
}

TEST(SettingsSections, ASlipFromAProgramsNameIsRefusedAndOtherProgramsSectionsAreKept) {
    struct Case {
        std::string section;
        std::string error;  // empty: taken
    };
    // The messages begin with the name given to settings_words, here "s", and the section stands
    // on the first line.
    const std::string where = "s line 1: ";
    const Case cases[] = {
        {"[tilepan]", ""},
        {"[all]", ""},
        {"[latchcopy]", ""},
        {"[hello]", ""},  // a program built from a folder of its own
        {"[tilpan]", where + "unknown section [tilpan]: did you mean [tilepan]?"},
        {"[TILEPAN]", where + "unknown section [TILEPAN]: did you mean [tilepan]?"},
        {"[ warpfeild ]", where + "unknown section [warpfeild]: did you mean [warpfield]?"},
        {"[tile\x1bpan]", where +
                              "[tile\\x1bpan] is no program's name (it holds control characters "
                              "or bytes that are not UTF-8): write [tilepan] or [all]"},
    };
    // The program asking is tilepan throughout, so [latchcopy] and [hello] are taken although they
    // are not its own. A name is refused when it is close to a known one, also when only its case
    // differs; spaces inside the brackets are dropped before it is compared and shown.
    for (const Case& c : cases) {
        std::vector<std::string> args;
        std::string error;
        const bool ok =
            platform::settings_words(c.section + "\nscale = 2\n", "s", "tilepan", &args, &error);
        EXPECT_EQ(ok, c.error.empty()) << c.section;
        EXPECT_EQ(error, c.error) << c.section;
    }
}

}  // namespace
