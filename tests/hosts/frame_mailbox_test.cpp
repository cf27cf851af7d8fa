// The mailbox between the program's thread and a host's drawing thread: the
// newest frame wins, replaced frames are counted, requests come back, and a
// closed mailbox never holds the program up.
#include "host/frame_mailbox.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace host {
namespace {

using namespace std::chrono_literals;

vga::Frame numbered(std::uint64_t number) {
    vga::Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixels.assign(8, static_cast<std::uint8_t>(number));
    frame.number = number;
    return frame;
}

TEST(FrameMailbox, TheNewestFrameWinsAndEachReplacedGraphicsFrameIsDropped) {
    FrameMailbox mailbox;
    vga::Frame shown;
    EXPECT_FALSE(mailbox.take(&shown));
    mailbox.put(numbered(1));
    mailbox.put(numbered(2));
    mailbox.put(numbered(3));
    EXPECT_TRUE(mailbox.waiting());
    bool counted = false;
    ASSERT_TRUE(mailbox.take(&shown, &counted));
    EXPECT_EQ(shown.number, 3u);
    EXPECT_EQ(shown.pixels[7], 3);
    EXPECT_TRUE(counted);
    EXPECT_FALSE(mailbox.waiting());
    EXPECT_FALSE(mailbox.take(&shown));
    EXPECT_EQ(shown.number, 3u);  // left alone when nothing is new
    EXPECT_EQ(mailbox.dropped(), 2u);

    // The text screen's frames are not counted: replacing one drops nothing,
    // and a graphics frame replaced by text still counts.
    mailbox.put(numbered(4), false);
    mailbox.put(numbered(5), false);
    EXPECT_EQ(mailbox.dropped(), 2u);
    mailbox.put(numbered(6), true);
    mailbox.put(numbered(7), false);
    EXPECT_EQ(mailbox.dropped(), 3u);
    ASSERT_TRUE(mailbox.take(&shown, &counted));
    EXPECT_EQ(shown.number, 7u);
    EXPECT_FALSE(counted);
}

TEST(FrameMailbox, RequestsMergeUntilTakenAndAWaitEndsAtTheDeadline) {
    FrameMailbox mailbox;
    Events typed;
    typed.keys.push_back({'a', 0x1e, 0});
    mailbox.post(typed);
    Events more;
    more.keys.push_back({'b', 0x30, 0});
    more.screenshot = true;
    mailbox.post(more);
    mailbox.post({});  // nothing asked: no wake

    const Events got = mailbox.take_requests();
    ASSERT_EQ(got.keys.size(), 2u);
    EXPECT_EQ(got.keys[0].ch, 'a');
    EXPECT_EQ(got.keys[1].ch, 'b');
    EXPECT_TRUE(got.screenshot);
    EXPECT_TRUE(mailbox.take_requests().empty());

    const auto start = FrameMailbox::Clock::now();
    EXPECT_TRUE(mailbox.wait_requests(start + 20ms).empty());
    EXPECT_GE(FrameMailbox::Clock::now() - start, 20ms);
}

TEST(FrameMailbox, AClosedMailboxTakesNoFramesAndNeverHoldsTheProgram) {
    FrameMailbox mailbox;
    mailbox.close("lost the display :9");
    mailbox.close("a second reason is not kept");
    EXPECT_TRUE(mailbox.closed());
    EXPECT_EQ(mailbox.lost_reason(), "lost the display :9");
    mailbox.put(numbered(1));
    EXPECT_FALSE(mailbox.waiting());
    // A wait far in the future returns at once.
    const auto start = FrameMailbox::Clock::now();
    EXPECT_TRUE(mailbox.wait_requests(start + 1h).empty());
    EXPECT_LT(FrameMailbox::Clock::now() - start, 1s);

    FrameMailbox plain;
    plain.close();
    EXPECT_TRUE(plain.lost_reason().empty());
}

TEST(FrameMailbox, TheWakerIsCalledOnceUntilTheDrawingThreadLooks) {
    FrameMailbox mailbox;
    int wakes = 0;
    mailbox.set_waker([&] { ++wakes; });
    mailbox.put(numbered(1));
    mailbox.put(numbered(2));
    mailbox.wake_drawing();
    EXPECT_EQ(wakes, 1);
    vga::Frame shown;
    mailbox.take(&shown);
    mailbox.wake_drawing();  // a state change with no frame
    EXPECT_EQ(wakes, 2);
    mailbox.take(&shown);  // nothing new, but it has looked
    mailbox.put(numbered(3));
    EXPECT_EQ(wakes, 3);
    mailbox.set_waker(nullptr);
    mailbox.take(&shown);
    mailbox.put(numbered(4));
    EXPECT_EQ(wakes, 3);
}

// A fast program and a slow drawing thread: the drawing thread sees frames in
// order and always ends on the last one; every frame is either presented or
// dropped, never both and never lost; and a request from the drawing thread
// wakes the program's wait.
TEST(FrameMailbox, TwoThreadsEveryFrameShownOrDroppedAndRequestsComeBack) {
    FrameMailbox mailbox;
    constexpr std::uint64_t frames = 2000;
    std::atomic<bool> stop{false};
    std::uint64_t last_seen = 0, presented = 0;
    bool in_order = true;
    std::thread drawing([&] {
        vga::Frame frame;
        for (;;) {
            mailbox.wait_for_work();
            if (mailbox.take(&frame)) {
                in_order = in_order && frame.number > last_seen &&
                           frame.pixels[0] == static_cast<std::uint8_t>(frame.number);
                last_seen = frame.number;
                mailbox.presented();
                ++presented;
                if (frame.number == frames) {
                    Events quit;
                    quit.quit = true;
                    mailbox.post(quit);
                }
                std::this_thread::sleep_for(50us);  // slower than the program
            }
            if (stop.load()) {
                return;
            }
        }
    });
    for (std::uint64_t n = 1; n <= frames; ++n) {
        mailbox.put(numbered(n));
    }
    const Events asked = mailbox.wait_requests(FrameMailbox::Clock::now() + 30s);
    stop.store(true);
    mailbox.wake_drawing();
    drawing.join();

    EXPECT_TRUE(asked.quit);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(last_seen, frames);
    const PresentLog log = mailbox.log();
    EXPECT_EQ(log.presented_count(), presented);
    EXPECT_EQ(log.presented_count() + log.dropped_count(), frames);
}

}  // namespace
}  // namespace host
