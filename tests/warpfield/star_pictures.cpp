// The starfield's expected frames, from the loop's own arithmetic.
#include "tests/warpfield/star_pictures.hpp"

#include <algorithm>
#include <stdexcept>

#include "warpfield/warpfield.hpp"

namespace warpfield_test {

Picture star_picture(int travel, rotation_factors factors) {
    Picture picture(page_width * page_rows, 0);
    for (int i = 0; i < star_count; ++i) {
        // Travel is subtracted from the stored depth, so a star at z 88 seen from travel 40 is at
        // dz 48, and a negative travel pushes stars farther off. Only dz from -9 to 99 is drawn.
        const int dz = star_z[i] - travel;
        if (dz <= -10 || dz > 99) {
            continue;
        }
        const screen_point p = project(star_x[i], star_y[i], dz, factors.cos_fix, factors.sin_fix);
        if (p.sx < 0 || p.sx >= page_width || p.sy < 0 || p.sy >= page_rows) {
            continue;
        }
        picture[static_cast<std::size_t>(p.sy * page_width + p.sx)] =
            static_cast<std::uint8_t>(star_colour(dz));
    }
    return picture;
}

Picture picture_of(const vga::Frame& frame) {
    // Start-up frames can still be 320x200 and would throw here, so a run's frames need to go
    // through loop_frames first.
    if (frame.width != page_width || frame.height != page_rows) {
        throw std::invalid_argument("not a 320x240 frame");
    }
    return frame.pixels;
}

Picture page_in_memory(const vga::Adapter& adapter, int page) {
    Picture picture(page_width * page_rows, 0);
    const std::uint32_t base = static_cast<std::uint32_t>(page) * 19200;
    for (int y = 0; y < page_rows; ++y) {
        for (int x = 0; x < page_width; ++x) {
            // Unchained layout: the low two bits of x pick the plane, and each row takes 80 bytes
            // in a plane. On page 1, x 5, y 2 is plane 1, offset 19200 + 160 + 1 = 19361.
            picture[static_cast<std::size_t>(y * page_width + x)] = adapter.planes().at(
                static_cast<unsigned>(x & 3), base + static_cast<std::uint32_t>(y * 80 + x / 4));
        }
    }
    return picture;
}

int lit_pixels(const Picture& picture) {
    return static_cast<int>(
        std::count_if(picture.begin(), picture.end(), [](std::uint8_t v) { return v != 0; }));
}

std::vector<vga::Frame> loop_frames(const std::vector<vga::Frame>& frames) {
    // Only the leading black frames are dropped; a black frame after the first lit one stays. If
    // no frame is lit, the result is empty.
    auto first = std::find_if(frames.begin(), frames.end(), [](const vga::Frame& f) {
        return std::any_of(f.pixels.begin(), f.pixels.end(), [](std::uint8_t v) { return v != 0; });
    });
    return {first, frames.end()};
}

TravelFinder::TravelFinder(const std::vector<rotation_factors>& factors) {
    for (const rotation_factors f : factors) {
        for (int travel = -99; travel <= 99; ++travel) {
            // Far off, 1/256 moves no star by a whole pixel: the same
            // picture may come from both factors, never from two travels.
            const auto [it, added] = travel_of_.emplace(star_picture(travel, f), travel);
            // emplace keeps the entry already there, so a repeat with the same travel is harmless.
            // A sparse field can throw: two travels that both show no star give the same black
            // picture.
            if (!added && it->second != travel) {
                throw std::logic_error("two travels show the same picture");
            }
        }
    }
}

std::optional<int> TravelFinder::find(const Picture& picture) const {
    const auto it = travel_of_.find(picture);
    if (it == travel_of_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<int> TravelFinder::travels(const std::vector<vga::Frame>& frames) const {
    std::vector<int> out;
    for (const vga::Frame& f : frames) {
        // One entry per frame keeps indices in step with the input; none, at 1000, lies outside
        // the -99 to 99 searched.
        out.push_back(find(picture_of(f)).value_or(none));
    }
    return out;
}

std::vector<int> travel_cycle(int speed) {
    std::vector<int> cycle;
    int travel = 0;
    do {
        cycle.push_back(travel);
        // Speed 40 gives 0, 40, 80 and stops at 120; speed 0 gives the single entry 0.
        travel += speed;
    } while (speed != 0 && -100 < travel && travel <= 99);
    return cycle;
}

std::vector<std::size_t> start_address_writes(const std::vector<platform::PortCall>& calls) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const platform::PortCall& c = calls[i];
        // Matches the byte that selects CRTC register 0Ch, the start address's high half, and
        // records its index in the trace, not the address written.
        if (c.kind == platform::PortCall::out8 && c.port == 0x3D4 && c.value == 0x0C) {
            at.push_back(i);
        }
    }
    return at;
}

}  // namespace warpfield_test
