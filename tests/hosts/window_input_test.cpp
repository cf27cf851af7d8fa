// The window's own keys against the keys that go on to the program.
#include "host/window/window_input.hpp"

#include <gtest/gtest.h>

#include "key_record_printer.hpp"

namespace host {
namespace {

// Sends made-up SDL key presses through WindowInput and checks where each ends up: as a request in
// Events, as a flag in WindowChanges, or as a key for the program. handle() adds to the structs it
// is given, so several presses of one batch gather there, and end_of_batch() is called before the
// keys are looked at. Events of different batches are joined with merge(), which has to give the
// same result as one batch would.
SDL_Event key_down(SDL_Scancode code, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    event.key.keysym.mod = mod;
    return event;
}

TEST(WindowInput, HostKeysNeverReachTheProgramAndEscapeStillDoes) {
    struct Case {
        const char* name;
        SDL_Scancode code;
        Uint16 mod;
        bool screenshot, recording, help, hide_help, fullscreen, pause;
        bool passed_on;  // the program gets a key
    };
    // The modifiers decide for F5: Ctrl takes a screenshot, Ctrl+Alt toggles recording, and F5
    // bare or with Alt alone goes to the program. Escape is the one row with two effects, as it
    // hides the help and is still passed on.
    const Case cases[] = {
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, true, false, false, false, false, false, false},
        {"Ctrl+F5", SDL_SCANCODE_F5, KMOD_LCTRL, true, false, false, false, false, false, false},
        {"Ctrl+Alt+F5", SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, false, true, false, false, false,
         false, false},
        {"Shift+F12", SDL_SCANCODE_F12, KMOD_RSHIFT, false, true, false, false, false, false,
         false},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, false, false, true, false, false, false, false},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, false, false, false, false, true, false, false},
        {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, false, false, false, false, false, true, false},
        {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, false, false, true, false, false, true},
        {"F5", SDL_SCANCODE_F5, KMOD_NONE, false, false, false, false, false, false, true},
        {"Alt+F5", SDL_SCANCODE_F5, KMOD_LALT, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        WindowInput input;
        Events out;
        WindowChanges changes;
        input.handle(key_down(c.code, c.mod), &out, &changes);
        input.end_of_batch(&out);
        EXPECT_EQ(out.screenshot, c.screenshot) << c.name;
        EXPECT_EQ(out.toggle_recording, c.recording) << c.name;
        EXPECT_EQ(changes.toggle_help, c.help) << c.name;
        EXPECT_EQ(changes.hide_help, c.hide_help) << c.name;
        EXPECT_EQ(changes.toggle_fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(out.toggle_pause, c.pause) << c.name;
        EXPECT_EQ(!out.keys.empty(), c.passed_on) << c.name;
    }
}

TEST(WindowInput, TwoRecordingKeysInOneBatchCancelOut) {
    WindowInput input;
    Events out;
    WindowChanges changes;
    // Each press flips the flag, even by different shortcuts; merely setting it would turn two
    // presses into one toggle.
    input.handle(key_down(SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT), &out, &changes);
    input.handle(key_down(SDL_SCANCODE_F12, KMOD_LSHIFT), &out, &changes);
    EXPECT_FALSE(out.toggle_recording);
    Events more;
    more.toggle_recording = true;
    out.merge(more);
    EXPECT_TRUE(out.toggle_recording);
    // A batch holding nothing but a toggle must not count as empty.
    EXPECT_FALSE(out.empty());
}

// F4 twice before the machine takes the events is two steps slower (1/4 from
// full speed), not one: however the presses fall into batches.
TEST(WindowInput, EachSlowMotionPressCountsInABatchAndAcrossBatches) {
    WindowInput input;
    Events out;
    WindowChanges changes;
    input.handle(key_down(SDL_SCANCODE_F4, KMOD_NONE), &out, &changes);
    input.handle(key_down(SDL_SCANCODE_F4, KMOD_NONE), &out, &changes);
    // Relative steps are kept as a negative count, hence the minus sign: two steps from 1 go 1, 2,
    // 4.
    EXPECT_EQ(slower_by(1, -out.slow_factor), 4);

    Events waiting;
    waiting.slow_factor = slower_than_now;
    Events later;
    later.slow_factor = slower_than_now;
    waiting.merge(later);
    EXPECT_EQ(slower_by(1, -waiting.slow_factor), 4);

    Events set_speed;
    set_speed.slow_factor = 8;  // a button of the inspector, then the key
    // A step merged onto a set factor is applied to it, 8 to 16, and does not replace it.
    set_speed.merge(later);
    EXPECT_EQ(set_speed.slow_factor, 16);
    set_speed.merge(later);
    EXPECT_EQ(set_speed.slow_factor, 1);  // after 1/16, full speed again
}

}  // namespace
}  // namespace host
