// Opening, feeding and ending the run's outputs as one list.
#include "platform/output_list.hpp"

#include "platform/output_kinds.hpp"

namespace platform {

namespace {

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

}  // namespace

bool OutputList::open(const OutputPaths& paths, int output_scale, std::string* error) {
    picture_ = host::OutputPicture(output_scale);
    for (const OutputKind& kind : output_kinds()) {
        const std::string& path = paths[kind.id];
        if (path.empty()) {
            continue;
        }
        std::unique_ptr<Sink> sink = kind.make();
        if (!sink->open(path, error)) {
            abort();
            return false;
        }
        wants_frames_ = wants_frames_ || kind.pictures;
        wants_inspection_ = wants_inspection_ || sink->inspects();
        if (kind.id == Output::trace_io) {
            // A borrowed pointer, taken before the move below empties sink; sinks_ owns the
            // object, whose address the move does not change. The cast holds because this row's
            // make builds a TraceSink.
            trace_ = static_cast<TraceSink*>(sink.get());
        }
        if (kind.id == Output::screenshot) {
            screenshot_ = static_cast<ScreenshotSink*>(sink.get());
        }
        sinks_.push_back({std::move(sink), kind.pictures});
    }
    return true;
}

void OutputList::add(std::unique_ptr<Sink> sink) {
    wants_frames_ = true;
    sinks_.push_back({std::move(sink), true});  // a recording the window started
}

bool OutputList::end_one(Sink* sink, std::int64_t end_time_ps, std::string* kept,
                         std::string* error) {
    for (auto at = sinks_.begin(); at != sinks_.end(); ++at) {
        if (at->sink.get() != sink) {
            continue;
        }
        // Ownership is taken before erase, so a later finish or abort can't reach this sink. It is
        // destroyed on return, whatever the result, and the caller's pointer is then dead.
        const std::unique_ptr<Sink> ending = std::move(at->sink);
        sinks_.erase(at);
        if (ending->empty()) {
            ending->abort();
            *error = "nothing was shown while recording, so " + ending->path() +
                     " was not written (the recording takes the demo's picture, not the banner)";
            return false;
        }
        if (!ending->finish(end_time_ps, error)) {
            ending->abort();
            return false;
        }
        *kept = ending->kept();
        return true;
    }
    return false;
}

bool OutputList::frame(const vga::Frame& frame, bool graphics, std::string* error) {
    const vga::Frame* picture = nullptr;  // scaled when the first output of pictures takes it
    for (const auto& [sink, pictures] : sinks_) {
        if (!graphics && !sink->takes_text()) {
            continue;
        }
        if (picture == nullptr && pictures) {
            picture = &picture_.of(frame);
        }
        // Sinks not of pictures, such as the trace, get the unscaled frame. The first failure
        // stops the loop, so later sinks miss this frame.
        if (!sink->frame(pictures ? *picture : frame, error)) {
            return false;
        }
    }
    return true;
}

bool OutputList::inspection(const host::Inspection& inspection, std::string* error) {
    for (const auto& [sink, pictures] : sinks_) {
        if (sink->inspects() && !sink->inspection(inspection, error)) {
            return false;
        }
    }
    return true;
}

bool OutputList::finish(std::int64_t end_time_ps, bool interrupted, std::string* error) {
    if (ended_) {
        return true;
    }
    ended_ = true;
    // Cleared before the sinks end, since TraceSink::finish closes its file and trace() must not
    // hand it out afterwards.
    trace_ = nullptr;
    bool ok = true;
    for (const auto& [sink, pictures] : sinks_) {
        // Without an interrupt an empty sink still goes to finish, where a screenshot with no
        // frame reports an error.
        if (interrupted && sink->empty()) {
            sink->abort();
            empty_.push_back(sink->path());
            continue;
        }
        std::string why;
        if (!sink->finish(end_time_ps, &why)) {
            sink->abort();  // this one only: what the others hold is complete
            // Only the first failure's reason is reported; later sinks are still finished.
            if (ok) {
                *error = why;
            }
            ok = false;
        }
    }
    return ok;
}

void OutputList::abort() {
    ended_ = true;
    trace_ = nullptr;
    // The entries stay in sinks_: clearing them would free memory, which a signal handler must not
    // do.
    for (const auto& [sink, pictures] : sinks_) {
        sink->abort();
    }
}

std::string OutputList::kept() const {
    std::vector<std::string> parts;
    for (const auto& [sink, pictures] : sinks_) {
        // A trace sent to "-" gives an empty string, which is skipped so that no stray comma
        // appears.
        if (std::string k = sink->kept(); !k.empty()) {
            parts.push_back(std::move(k));
        }
    }
    return joined(parts);
}

std::string OutputList::empty() const {
    return joined(empty_);
}

}  // namespace platform
