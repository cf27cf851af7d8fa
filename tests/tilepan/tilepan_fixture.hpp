// What the tilepan tests share: the program's data put back after every test
// (start-up changes the palette and the map in place, and some tests lay their
// own small tiles and maps over them), and the start addresses read back from
// the port trace.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "display/program.hpp"
#include "platform/machine.hpp"
#include "tests/support/machine_fixture.hpp"
#include "tilepan/assets/map_scramble.hpp"
#include "tilepan/assets/tile_assets.hpp"
#include "tilepan/tilepan.hpp"

namespace tilepan_test {

class TilepanTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(sheet_.data(), tile_sheet, sizeof tile_sheet);
        std::memcpy(palette_.data(), tile_palette, sizeof tile_palette);
        std::memcpy(map_.data(), scroll_map, sizeof scroll_map);
        display = display_state{};
    }
    void TearDown() override {
        std::memcpy(tile_sheet, sheet_.data(), sizeof tile_sheet);
        std::memcpy(tile_palette, palette_.data(), sizeof tile_palette);
        std::memcpy(scroll_map, map_.data(), sizeof scroll_map);
        display = display_state{};
    }

    // The data as the program image holds it.
    const std::array<unsigned char, 64000>& stored_sheet() const { return sheet_; }
    const std::array<unsigned char, 768>& stored_palette() const { return palette_; }
    const std::array<unsigned char, 300>& stored_map() const { return map_; }

private:
    std::array<unsigned char, 64000> sheet_{};
    std::array<unsigned char, 768> palette_{};
    std::array<unsigned char, 300> map_{};
};

// The start addresses written, in order: each is the four byte outs of the
// display layer, 3D4h := 0Ch, 3D5h := high byte, 3D4h := 0Dh, 3D5h := low byte.
inline std::vector<std::uint32_t> start_address_writes(
    const std::vector<platform::PortCall>& calls) {
    auto is_out8 = [](const platform::PortCall& c, std::uint16_t port) {
        return c.kind == platform::PortCall::out8 && c.port == port;
    };
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < calls.size(); ++i) {
        if (is_out8(calls[i], 0x3D4) && calls[i].value == 0x0C && is_out8(calls[i + 1], 0x3D5) &&
            is_out8(calls[i + 2], 0x3D4) && calls[i + 2].value == 0x0D &&
            is_out8(calls[i + 3], 0x3D5)) {
            out.push_back(calls[i + 1].value << 8 | calls[i + 3].value);
            i += 3;
        }
    }
    return out;
}

// A map byte as the program image stores it: raised by its position's amount.
inline unsigned char scrambled(int position, unsigned char plain) {
    const unsigned char amount = position % 2 == 0 ? map_scramble_even : map_scramble_odd;
    return static_cast<unsigned char>(plain + amount);
}

// Stores a plain 300-byte map scrambled, as start-up expects to find it.
inline void store_map_scrambled(const std::array<unsigned char, 300>& plain) {
    for (int i = 0; i < 300; ++i) {
        scroll_map[i] = scrambled(i, plain[static_cast<std::size_t>(i)]);
    }
}

// Runs the program's main routine on the current machine and returns its exit
// status; what it printed goes to *console when asked for, else nowhere.
inline int run_program(std::string* console = nullptr) {
    testing::internal::CaptureStdout();
    const int status = this_program.main_routine();
    const std::string printed = testing::internal::GetCapturedStdout();
    if (console) {
        *console = printed;
    }
    return status;
}

}  // namespace tilepan_test
