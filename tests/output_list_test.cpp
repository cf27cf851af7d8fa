// The run's outputs written beside the program: handing a frame over never
// waits for an output, the queue is bounded, an output that fails ends alone,
// and a second stop request gives up only what is not yet complete. The
// frames folder keeps its whole frames whatever ends it.
#include "platform/output_list.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/outputs.hpp"

namespace {

using namespace std::chrono_literals;

// A gate an output's writes wait at until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = true;
    void close() {
        std::lock_guard l(m);
        open = false;
    }
    void let_through() {
        {
            std::lock_guard l(m);
            open = true;
        }
        cv.notify_all();
    }
    void pass() {
        std::unique_lock l(m);
        cv.wait(l, [this] { return open; });
    }
};

// An output that counts what it is given, fails at frame `fail_at` (0:
// never), and waits at `gate` from frame `wait_from` on.
class CountingSink final : public platform::Sink {
public:
    explicit CountingSink(std::string path, int fail_at = 0, Gate* gate = nullptr,
                          int wait_from = 1)
        : path_(std::move(path)), fail_at_(fail_at), gate_(gate), wait_from_(wait_from) {}
    bool open(const std::string&, std::string*) override { return true; }
    bool frame(const vga::Frame&, std::string* error) override {
        const int n = ++frames;
        if (gate_ && n >= wait_from_) {
            gate_->pass();
        }
        if (n == fail_at_) {
            *error = "cannot write " + path_ + ": disk full";
            return false;
        }
        return true;
    }
    bool takes_text() const override { return false; }
    bool finish(std::int64_t, std::string*) override {
        finished = true;
        return true;
    }
    void abort() override { aborted = true; }
    std::string kept() const override { return finished ? path_ : ""; }
    bool empty() const override { return frames == 0; }
    const std::string& path() const override { return path_; }

    std::atomic<int> frames{0};
    std::atomic<bool> finished{false}, aborted{false};

private:
    std::string path_;
    int fail_at_;
    Gate* gate_;
    int wait_from_;
};

vga::Frame small_frame() {
    vga::Frame f;
    f.width = 4;
    f.height = 2;
    f.pixels.assign(8, 1);
    return f;
}

void finish(platform::OutputList& list) {
    list.begin_finish(0, false);
    ASSERT_TRUE(list.wait_finished(10s));
}

TEST(OutputList, HandingOverNeverWaitsForAnOutputAndTheQueueIsBounded) {
    Gate gate;
    gate.close();
    platform::OutputList list;
    auto slow = std::make_unique<CountingSink>("slow.mkv", 0, &gate);
    CountingSink* s = slow.get();
    list.add(std::move(slow));
    int handed = 0;
    while (list.has_room() && handed < 100) {
        list.frame(small_frame(), true);  // returns at once: the writer waits at the gate
        ++handed;
    }
    EXPECT_LT(handed, 100) << "the queue takes a few frames, not every frame";
    EXPECT_GE(handed, 2);
    gate.let_through();
    list.wait_for_room(10s);
    EXPECT_TRUE(list.has_room());
    finish(list);
    EXPECT_EQ(s->frames, handed) << "every frame handed over is written";
    EXPECT_TRUE(s->finished);
}

TEST(OutputList, AFailingOutputEndsAloneAndIsNamed) {
    platform::OutputList list;
    auto failing = std::make_unique<CountingSink>("full.mkv", 3);
    auto healthy = std::make_unique<CountingSink>("fine.mkv");
    CountingSink* f = failing.get();
    CountingSink* h = healthy.get();
    list.add(std::move(failing));
    list.add(std::move(healthy));
    for (int i = 0; i < 10; ++i) {
        list.wait_for_room(10s);
        list.frame(small_frame(), true);
    }
    finish(list);
    EXPECT_EQ(f->frames, 3) << "given nothing after it failed";
    EXPECT_TRUE(f->aborted);
    EXPECT_FALSE(f->finished);
    EXPECT_EQ(h->frames, 10);
    EXPECT_TRUE(h->finished);
    EXPECT_FALSE(h->aborted);
    const auto notices = list.take_notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.front().text.find("cannot write full.mkv: disk full"), std::string::npos);
    EXPECT_EQ(list.kept(), "fine.mkv");
}

// The first output is complete (stopped with its key) before the second
// request; the second is still taking frames: only it is given up.
TEST(OutputList, ASecondStopGivesUpOnlyWhatIsNotComplete) {
    Gate gate;
    platform::OutputList list;
    auto done = std::make_unique<CountingSink>("done.mkv");
    auto busy = std::make_unique<CountingSink>("busy.gif", 0, &gate, 2);
    CountingSink* d = done.get();
    CountingSink* b = busy.get();
    list.add(std::move(done));
    list.add(std::move(busy));
    list.frame(small_frame(), true);
    list.end_one(d, 0);
    gate.close();
    list.frame(small_frame(), true);  // busy.gif waits at the gate with it
    list.begin_finish(0, true);
    EXPECT_FALSE(list.wait_finished(50ms));
    list.give_up();
    gate.let_through();
    ASSERT_TRUE(list.wait_finished(10s));
    EXPECT_TRUE(d->finished);
    EXPECT_FALSE(d->aborted) << "a complete output is never removed";
    EXPECT_TRUE(b->aborted);
    EXPECT_FALSE(b->finished);
    EXPECT_EQ(list.kept(), "done.mkv");
    EXPECT_EQ(list.given_up(), "busy.gif");
}

// Each frame in the folder is a complete file: an abort (a write error, a
// stop) removes only the frame being written.
TEST(FramesDirSink, AnAbortKeepsTheWholeFrames) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("frames-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        platform::FramesDirSink sink;
        std::string error;
        ASSERT_TRUE(sink.open(dir.string(), &error)) << error;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(sink.frame(small_frame(), &error)) << error;
        }
        sink.abort();
        EXPECT_EQ(sink.kept(), dir.string() + "/ (3 frames)");
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 3);
    std::filesystem::remove_all(dir);
}

}  // namespace
