// Opening, feeding and ending the run's outputs as one list.
#include "platform/output_list.hpp"

#include "platform/output_kinds.hpp"

namespace platform {

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : ", ") + p;
    }
    return out;
}

}  // namespace

bool OutputList::open(const OutputPaths& paths, std::string* error) {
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
            trace_ = static_cast<TraceSink*>(sink.get());
        }
        if (kind.id == Output::screenshot) {
            screenshot_ = static_cast<ScreenshotSink*>(sink.get());
        }
        sinks_.push_back(std::move(sink));
    }
    return true;
}

bool OutputList::frame(const vga::Frame& frame, bool graphics, std::string* error) {
    for (const auto& sink : sinks_) {
        if ((graphics || sink->takes_text()) && !sink->frame(frame, error)) {
            return false;
        }
    }
    return true;
}

bool OutputList::inspection(const host::Inspection& inspection, std::string* error) {
    for (const auto& sink : sinks_) {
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
    trace_ = nullptr;
    bool ok = true;
    for (const auto& sink : sinks_) {
        if (interrupted && sink->empty()) {
            sink->abort();
            empty_.push_back(sink->path());
            continue;
        }
        std::string why;
        if (!sink->finish(end_time_ps, &why)) {
            sink->abort();  // this one only: what the others hold is complete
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
    for (const auto& sink : sinks_) {
        sink->abort();
    }
}

std::string OutputList::kept() const {
    std::vector<std::string> parts;
    for (const auto& sink : sinks_) {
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
