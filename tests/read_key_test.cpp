// The runtime's keyboard read over the keyboard subsystem stand-ins.
#include <gtest/gtest.h>

#include "display/runtime.hpp"
#include "tests/support/machine_fixture.hpp"

namespace {

using host::KeyRecord;
using test_support::FreshMachine;

// An extended key takes two reads: the first gives 0 and the second its scan code. A plain
// character takes one. The 'z' pushed behind each key shows which happened: grey Up gives 0 then
// 72, while Escape gives 27 and then the 'z', which `second` writes as -1.
TEST(ReadKey, ExtendedKeysGiveZeroThenTheirScanCode) {
    struct Case {
        const char* name;
        KeyRecord key;
        int first, second;
    };
    const Case cases[] = {
        {"grey Up", host::keys::up, 0, 72},
        {"grey Left", host::keys::left, 0, 75},
        {"keypad Right", host::keys::kp_right, 0, 77},
        {"keypad Down", host::keys::kp_down, 0, 80},
        {"Escape", host::keys::escape, 27, -1},
        {"capital M", host::key_for_char('M'), 77, -1},
        {"0xE0 without the extended flag is a character", KeyRecord{0xE0, 0x12, 0x40}, 0xE0, -1},
        {"0x00 without the extended flag is a character", KeyRecord{0x00, 0x03, 0x40}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A machine for each case, because building one puts pending_scan back to -1; a code left
        // over from one case would otherwise answer the first read of the next.
        FreshMachine m(test_support::MachineOptions{"", true});  // script given, empty
        m.machine().keyboard().push(c.key);
        m.machine().keyboard().push(host::key_for_char('z'));
        EXPECT_EQ(read_key(0, 0, 0), c.first);
        EXPECT_EQ(read_key(0, 0, 0), c.second == -1 ? 'z' : c.second);
    }
}

TEST(ReadKey, PendingScanCodeSurvivesIntoTheNextCallOfAnyKind) {
    FreshMachine m;
    m.machine().keyboard().push(host::keys::right);
    EXPECT_EQ(read_key(0, 1, 0), 0);  // the waiting read at the prompt takes the leading 0
    EXPECT_EQ(pending_scan, 77);
    // With 77 still pending and 'q' queued, the next read has two things it could return. The
    // pending code has to win, or the two halves of the arrow key would be split by another key.
    m.machine().keyboard().push(host::key_for_char('q'));
    EXPECT_EQ(read_key(0, 0, 0), 77);              // the first poll gets the scan code...
    EXPECT_FALSE(m.machine().keyboard().empty());  // ...without touching the keyboard
    EXPECT_EQ(pending_scan, -1);
    EXPECT_EQ(read_key(0, 0, 0), 'q');
    // And a waiting call after a polling 0 gets the code at once.
    m.machine().keyboard().push(host::keys::kp_up);
    EXPECT_EQ(read_key(0, 0, 0), 0);
    EXPECT_EQ(read_key(0, 1, 0), 72);
}

TEST(ReadKey, PollingWithNoKeyGivesMinusOne) {
    FreshMachine m;
    EXPECT_EQ(read_key(0, 0, 0), -1);
}

TEST(ReadKey, RecordsWithoutTheFinalFlagAreSkippedWhenWaitingAndNoKeyWhenPolling) {
    // The third field lacks the 0x40 that the plain characters in the first test carry, so this
    // 'x' does not count as a finished key.
    const KeyRecord interim{'x', 0x2D, 0x00};
    {
        FreshMachine m;
        m.machine().keyboard().push(interim);
        m.machine().keyboard().push(host::key_for_char('y'));
        EXPECT_EQ(read_key(0, 1, 0), 'y');
    }
    {
        FreshMachine m;
        m.machine().keyboard().push(interim);
        m.machine().keyboard().push(host::key_for_char('y'));
        // The poll uses up the interim record although it reports no key: the next poll finds 'y',
        // not -1 again.
        EXPECT_EQ(read_key(0, 0, 0), -1);
        EXPECT_EQ(read_key(0, 0, 0), 'y');
    }
}

TEST(ReadKey, KeyboardModeIsSetForTheReadAndRestored) {
    struct Case {
        const char* name;
        int get_status_failures, char_in_failures;
        int expected;
        std::uint16_t mask_after;
    };
    const Case cases[] = {
        {"normal read restores the old mask", 0, 0, 'a', 0xFF09},
        {"failing KbdCharIn gives -1, mask still restored", 0, 1, -1, 0xFF09},
        {"failing KbdGetStatus: mode left alone, key still read", 1, 0, 'a', 0xFF09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMachine m;
        auto& kbd = m.machine().keyboard();
        // Set before the read, so that a mask read_key changed for itself and failed to put back
        // would show up as another value afterwards, also when the read gives -1.
        kbd.mode_mask = 0xFF09;
        kbd.fail_get_status = c.get_status_failures;
        kbd.fail_char_in = c.char_in_failures;
        kbd.push(host::key_for_char('a'));
        EXPECT_EQ(read_key(0, 1, 0), c.expected);
        EXPECT_EQ(kbd.mode_mask, c.mask_after);
    }
}

// The first argument turns echo on. Neither half of the extended key may reach stdout, though its
// 72 is also the code of 'H'.
TEST(ReadKey, EchoWritesTheCharacterButNotAnExtendedKey) {
    FreshMachine m;
    m.machine().keyboard().push(host::key_for_char('e'));
    m.machine().keyboard().push(host::keys::up);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_key(1, 0, 0), 'e');
    EXPECT_EQ(read_key(1, 0, 0), 0);
    EXPECT_EQ(read_key(1, 0, 0), 72);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "e");
}

// The sequence holds only from random_seed 1, which FreshMachine restores; any draw before the
// loop would shift every value.
TEST(RandomInt, FirstValuesFromTheLoadState) {
    FreshMachine m;
    for (int expected : {1, 7261, 13503, 15223, 8047, 88}) {
        EXPECT_EQ(random_int(), expected);
    }
}

}  // namespace
