// The rule for CPU accesses to video memory, stated once: the program sees a
// 64 KiB window (A0000h-AFFFFh, all that the 256-colour mode decodes). The
// bytes of an access that fall outside it reach no plane: they are dropped
// and counted, never written anywhere in the host's memory.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vga/registers.hpp"

namespace platform {

struct WindowSpan {
    std::uint32_t start = 0;    // first offset inside the window
    std::uint32_t skipped = 0;  // bytes before the window (a copy's source skips them)
    std::uint32_t inside = 0;   // bytes that land in the window
    std::uint32_t dropped = 0;  // bytes outside it, before and after
};

// The part of `count` bytes at `offset` that lands in the window.
inline WindowSpan clip_to_window(std::int64_t offset, std::uint32_t count) {
    constexpr std::int64_t window = vga::aperture_bytes;
    const std::int64_t begin = std::clamp<std::int64_t>(offset, 0, window);
    const std::int64_t end = std::clamp<std::int64_t>(offset + count, 0, window);
    WindowSpan span;
    span.start = static_cast<std::uint32_t>(begin);
    span.skipped = static_cast<std::uint32_t>(std::clamp<std::int64_t>(begin - offset, 0, count));
    span.inside = static_cast<std::uint32_t>(std::max<std::int64_t>(end - begin, 0));
    span.dropped = count - span.inside;
    return span;
}

}  // namespace platform
