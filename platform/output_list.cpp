// Opening, feeding and ending the run's outputs as one list, and the writer
// thread that encodes them.
#include "platform/output_list.hpp"

#include <pthread.h>

#include <algorithm>
#include <csignal>

#include "host/host_keys.hpp"
#include "platform/output_kinds.hpp"
#include "platform/shown.hpp"

namespace platform {

namespace {

// Frames and inspections handed over and not yet written, the one being
// written included: enough to keep the writer busy while the program runs
// on, few enough that what is queued when the run stops is written in about
// `queue_time` (a frame of mkv at --output-scale 8 takes a few hundred
// milliseconds): between one and four.
constexpr std::size_t most_queued = 4;
constexpr std::size_t least_queued = 1;
constexpr std::int64_t queue_time_ns = 300'000'000;

// Creates the sinks that have a path, feeds them frames and inspections in the order they were
// opened, and ends them by completing or discarding them. open comes first, as it sets the picture
// scale and the flags the run asks for; add and end_one then change the list while frames flow.
// finish and abort both set ended_ but leave the sinks in the list, so kept can still ask what
// each one holds.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : ", ") + p;
    }
    return out;
}

// The writer takes no stop signal: they are the program's thread's to act on.
// A write that fails is its own to report (a file too large fails that output
// with EFBIG rather than stopping the run); a closed pipe still raises SIGPIPE
// on the writer, which is how a trace's reader leaving stops the run.
void block_stop_signals() {
    sigset_t set;
    sigfillset(&set);
    for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        sigdelset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

OutputList::~OutputList() {
    // Only tests destroy a list (a run ends with _Exit): whatever is still
    // queued is given up.
    if (writer_.joinable()) {
        give_up();
        {
            std::lock_guard lock(mutex_);
            Job end;
            end.kind = Job::Kind::finish;
            end.interrupted = true;
            jobs_.push_back(std::move(end));
        }
        changed_.notify_all();
        writer_.join();
    }
}

bool OutputList::open(const OutputPaths& paths, int output_scale, std::string* error) {
    picture_ = host::OutputPicture(output_scale);
    for (const OutputKind& kind : output_kinds()) {
        const std::string& path = paths[kind.id];
        if (path.empty()) {
            continue;
        }
        std::unique_ptr<Sink> sink = kind.make();
        if (!sink->open(path, error)) {
            sink->abort();
            for_each([](Node& n) { n.sink->abort(); });
            ended_ = true;
            return false;
        }
        wants_frames_ = wants_frames_ || kind.pictures;
        wants_inspection_ = wants_inspection_ || sink->inspects();
        if (kind.id == Output::trace_io) {
            trace_ = static_cast<TraceSink*>(sink.get());
            trace_sink_ = trace_;
        }
        has_screenshot_ = has_screenshot_ || kind.id == Output::screenshot;
        append(std::move(sink), kind.pictures, false);
    }
    if (tail_) {
        start_writer();  // a run without outputs has no writer (nor a browser's, no threads)
    }
    return true;
}

OutputList::Node* OutputList::append(std::unique_ptr<Sink> sink, bool pictures, bool from_key) {
    auto node = std::make_unique<Node>();
    node->sink = std::move(sink);
    node->pictures = pictures;
    node->from_key = from_key;
    node->first_job = next_job_;
    Node* n = node.get();
    nodes_.push_back(std::move(node));
    if (tail_) {
        tail_->next.store(n, std::memory_order_release);
    } else {
        head_.store(n, std::memory_order_release);
    }
    tail_ = n;
    return n;
}

void OutputList::start_writer() {
    if (!writer_.joinable()) {
        writer_ = std::thread([this] {
            block_stop_signals();
            write_all();
        });
    }
}

// ---- the program's thread ------------------------------------------------------

std::size_t OutputList::room() const {
    const std::int64_t each = job_ns_.load(std::memory_order_relaxed);
    if (each <= 0) {
        return most_queued;
    }
    return std::clamp(static_cast<std::size_t>(queue_time_ns / each), least_queued, most_queued);
}

bool OutputList::has_room() const {
    std::lock_guard lock(mutex_);
    return queued_ < room() || done_;
}

void OutputList::wait_for_room(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return queued_ < room() || done_; });
}

void OutputList::push(Job job) {
    if (ended_ || !writer_.joinable()) {
        return;
    }
    job.number = next_job_++;
    {
        std::lock_guard lock(mutex_);
        if (job.kind == Job::Kind::frame && job.has_frame) {
            ++queued_;
        } else if (job.kind == Job::Kind::inspection) {
            ++queued_;
        }
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void OutputList::frame(const vga::Frame& frame, bool graphics) {
    Job job;
    job.frame = frame;
    job.graphics = graphics;
    job.has_frame = true;
    if (trace_) {
        job.trace_text = trace_->take_lines();
    }
    screenshot_given_ = true;
    push(std::move(job));
}

void OutputList::flush_trace() {
    if (trace_ && trace_->has_lines()) {
        Job job;
        job.trace_text = trace_->take_lines();
        push(std::move(job));
    }
}

void OutputList::inspection(host::Inspection inspection) {
    Job job;
    job.kind = Job::Kind::inspection;
    job.inspection = std::make_unique<host::Inspection>(std::move(inspection));
    push(std::move(job));
}

void OutputList::add(std::unique_ptr<Sink> sink) {
    wants_frames_ = true;
    append(std::move(sink), true, true);
    start_writer();
}

void OutputList::end_one(const Sink* sink, std::int64_t end_time_ps) {
    Job job;
    job.kind = Job::Kind::end_one;
    job.sink = sink;
    job.end_time_ps = end_time_ps;
    push(std::move(job));
}

std::vector<OutputNotice> OutputList::take_notices() {
    std::vector<OutputNotice> out;
    {
        std::lock_guard lock(mutex_);
        out.swap(notices_);
    }
    for (const OutputNotice& n : out) {
        if (n.trace_ended) {
            trace_ = nullptr;
        }
    }
    return out;
}

void OutputList::begin_finish(std::int64_t end_time_ps, bool interrupted) {
    if (!ended_) {
        flush_trace();
        Job job;
        job.kind = Job::Kind::finish;
        job.end_time_ps = end_time_ps;
        job.interrupted = interrupted;
        push(std::move(job));
        ended_ = true;
        trace_ = nullptr;
    }
    if (!writer_.joinable()) {
        std::lock_guard lock(mutex_);
        done_ = true;  // nothing was opened, or the writer is done and gone
    }
}

bool OutputList::wait_finished(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return done_; })) {
        return false;
    }
    lock.unlock();
    if (writer_.joinable()) {
        writer_.join();
    }
    return true;
}

void OutputList::give_up() {
    give_up_.store(true);
    changed_.notify_all();
}

// The writer is stuck in a write that does not return (a pipe nobody reads):
// it is left there, the process is about to end.
void OutputList::give_up_now() {
    for_each([](Node& n) {
        State open = State::open;
        if (n.state.compare_exchange_strong(open, State::given_up)) {
            n.sink->abort();
        }
    });
    if (writer_.joinable()) {
        writer_.detach();
    }
}

void OutputList::abort_from_signal() {
    for_each([](Node& n) {
        if (n.state.load() != State::finished) {
            n.sink->abort();
        }
    });
}

std::string OutputList::kept() const {
    std::vector<std::string> parts;
    for_each([&](const Node& n) {
        if (n.state.load() == State::finished || n.state.load() == State::failed ||
            n.state.load() == State::given_up) {
            // A frames folder keeps its whole frames whatever happens.
            if (std::string k = n.sink->kept(); !k.empty()) {
                parts.push_back(std::move(k));
            }
        }
    });
    return joined(parts);
}

std::string OutputList::empty() const {
    std::vector<std::string> parts;
    for_each([&](const Node& n) {
        if (n.state.load() == State::empty && !n.from_key) {
            parts.push_back(shown(n.sink->path()));
        }
    });
    return joined(parts);
}

std::string OutputList::given_up() const {
    std::vector<std::string> parts;
    for_each([&](const Node& n) {
        if (n.state.load() == State::given_up && n.sink->kept().empty()) {
            parts.push_back(shown(n.sink->path()));
        }
    });
    return joined(parts);
}

bool OutputList::any_failed() const {
    bool failed = false;
    for_each([&](const Node& n) {
        failed = failed || (n.state.load() == State::failed && !n.from_key);
    });
    return failed;
}

// ---- the writer ------------------------------------------------------------------

void OutputList::write_all() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const auto began = std::chrono::steady_clock::now();
        run(job);
        const bool counted =
            (job.kind == Job::Kind::frame && job.has_frame) || job.kind == Job::Kind::inspection;
        if (counted) {
            // How long a frame takes the outputs, smoothed over the last few.
            const std::int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now() - began)
                                          .count();
            const std::int64_t was = job_ns_.load(std::memory_order_relaxed);
            job_ns_.store(was == 0 ? took : was - was / 8 + took / 8, std::memory_order_relaxed);
        }
        const bool last = job.kind == Job::Kind::finish || giving_up();
        if (giving_up()) {
            // A second stop request: what is not complete now never will be.
            for_each([](Node& n) {
                State open = State::open;
                if (n.state.compare_exchange_strong(open, State::given_up)) {
                    n.sink->abort();
                }
            });
        }
        {
            std::lock_guard lock(mutex_);
            if (counted) {
                --queued_;
            }
            done_ = last;
        }
        changed_.notify_all();
        if (last) {
            return;
        }
    }
}

void OutputList::run(Job& job) {
    switch (job.kind) {
        case Job::Kind::frame:
            give_frame(job);
            return;
        case Job::Kind::inspection:
            give_inspection(job);
            return;
        case Job::Kind::end_one:
            for_each([&](Node& n) {
                if (n.sink.get() == job.sink && n.state.load() == State::open) {
                    end_node(n, job.end_time_ps, false);
                }
            });
            return;
        case Job::Kind::finish:
            for_each([&](Node& n) {
                if (n.state.load() == State::open) {
                    end_node(n, job.end_time_ps, job.interrupted);
                }
            });
            return;
    }
}

void OutputList::give_frame(Job& job) {
    const vga::Frame* picture = nullptr;  // scaled when the first output of pictures takes it
    for_each([&](Node& n) {
        if (n.state.load() != State::open || job.number < n.first_job || giving_up()) {
            return;
        }
        std::string error;
        bool ok = job.trace_text.empty() || n.sink->lines(job.trace_text, &error);
        if (ok && job.has_frame && (job.graphics || n.sink->takes_text())) {
            if (picture == nullptr && n.pictures) {
                picture = &picture_.of(job.frame);
            }
            ok = n.sink->frame(n.pictures ? *picture : job.frame, &error);
        }
        if (!ok) {
            fail(n, error);
        }
    });
}

void OutputList::give_inspection(const Job& job) {
    for_each([&](Node& n) {
        if (n.state.load() != State::open || job.number < n.first_job || giving_up() ||
            !n.sink->inspects()) {
            return;
        }
        std::string error;
        if (!n.sink->inspection(*job.inspection, &error)) {
            fail(n, error);
        }
    });
}

// One output's end: at the end of the run, or a recording the key stops.
void OutputList::end_node(Node& n, std::int64_t end_time_ps, bool interrupted) {
    if (giving_up()) {
        return;
    }
    if (n.sink->empty() && (interrupted || n.from_key)) {
        n.sink->abort();
        n.state.store(State::empty);
        if (n.from_key) {
            notify({"nothing was shown while recording, so " + shown(n.sink->path()) +
                    " was not written (the recording takes the demo's picture, not the banner)"});
        }
        return;
    }
    std::string error;
    if (!n.sink->finish(end_time_ps, &error)) {
        fail(n, error);
        return;
    }
    n.state.store(State::finished);
    if (n.from_key) {
        notify({host::recording_saved_text(n.sink->kept())});
    }
}

// One output failed: it alone ends; what it had complete stays.
void OutputList::fail(Node& n, const std::string& why) {
    n.sink->abort();
    n.why = why;
    n.state.store(State::failed);
    const bool trace = n.sink.get() == trace_sink_;
    std::string text = why;
    if (const std::string k = n.sink->kept(); !k.empty()) {
        text += "; kept " + k;
    }
    notify({text, trace});
}

void OutputList::notify(OutputNotice notice) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
}

}  // namespace platform
