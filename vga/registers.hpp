// Port addresses and register indices of the VGA, with the names the IBM
// technical reference uses. Colour I/O addressing (3Dx) only: the programs
// set misc output bit 0, and the mode table does too.
#pragma once

#include <cstdint>

namespace vga {

namespace port {
inline constexpr std::uint16_t attribute_index_data = 0x3C0;
inline constexpr std::uint16_t attribute_data_read = 0x3C1;
inline constexpr std::uint16_t misc_output_write = 0x3C2;  // read: input status 0
inline constexpr std::uint16_t sequencer_index = 0x3C4;
inline constexpr std::uint16_t sequencer_data = 0x3C5;
inline constexpr std::uint16_t dac_pel_mask = 0x3C6;
inline constexpr std::uint16_t dac_read_index = 0x3C7;  // write: read index; read: DAC state
inline constexpr std::uint16_t dac_write_index = 0x3C8;
inline constexpr std::uint16_t dac_data = 0x3C9;
inline constexpr std::uint16_t feature_control_read = 0x3CA;
inline constexpr std::uint16_t misc_output_read = 0x3CC;
inline constexpr std::uint16_t graphics_index = 0x3CE;
inline constexpr std::uint16_t graphics_data = 0x3CF;
inline constexpr std::uint16_t crtc_index = 0x3D4;
inline constexpr std::uint16_t crtc_data = 0x3D5;
inline constexpr std::uint16_t input_status_1 = 0x3DA;  // read; write is feature control
}  // namespace port

namespace seq {
inline constexpr int reset = 0x00;
inline constexpr int clocking_mode = 0x01;  // bit 0: 8-dot chars, 3: dot clock / 2, 5: screen off
inline constexpr int map_mask = 0x02;       // bits 0-3: planes written by the CPU
inline constexpr int char_map_select = 0x03;
inline constexpr int memory_mode = 0x04;  // bit 2: odd/even off, bit 3: chain-4
inline constexpr int count = 5;
}  // namespace seq

namespace crtc {
inline constexpr int horizontal_total = 0x00;
inline constexpr int horizontal_display_end = 0x01;
inline constexpr int start_horizontal_blanking = 0x02;
inline constexpr int end_horizontal_blanking = 0x03;  // bits 0-4: end bits 0-4
inline constexpr int end_horizontal_retrace = 0x05;   // bit 7: horizontal blanking end bit 5
inline constexpr int vertical_total = 0x06;
inline constexpr int overflow = 0x07;         // bit 4: line compare bit 8
inline constexpr int preset_row_scan = 0x08;  // bits 0-4: first row's first line, 5-6: byte pan
inline constexpr int max_scan_line = 0x09;    // bit 7: double scan, 6: line compare bit 9,
                                              // bits 0-4: lines per row - 1
inline constexpr int cursor_start = 0x0A;     // bits 0-4: first cursor line, bit 5: cursor off
inline constexpr int cursor_end = 0x0B;       // bits 0-4: last cursor line, bits 5-6: skew
inline constexpr int start_address_high = 0x0C;
inline constexpr int start_address_low = 0x0D;
inline constexpr int cursor_location_high = 0x0E;
inline constexpr int cursor_location_low = 0x0F;
inline constexpr int vertical_retrace_start = 0x10;
inline constexpr int vertical_retrace_end = 0x11;  // bits 0-3: end, bit 7: protect CR00-07
inline constexpr int vertical_display_end = 0x12;
inline constexpr int offset = 0x13;                   // row width in words (2 address counts)
inline constexpr int underline_location = 0x14;       // bit 6: doubleword, bits 0-4: underline line
inline constexpr int start_vertical_blanking = 0x15;  // bit 8 in CR07 bit 3, bit 9 in CR09 bit 5
inline constexpr int end_vertical_blanking = 0x16;
inline constexpr int mode_control = 0x17;  // bit 6: byte mode, bit 5: word-mode wrap bit
inline constexpr int line_compare = 0x18;  // bits 0-7 of the split screen's line
inline constexpr int count = 0x19;
}  // namespace crtc

namespace gr {
inline constexpr int set_reset = 0x00;         // bits 0-3: a plane's colour for set/reset
inline constexpr int enable_set_reset = 0x01;  // bits 0-3: planes written from set/reset
inline constexpr int colour_compare = 0x02;    // bits 0-3: the colour read mode 1 looks for
inline constexpr int data_rotate = 0x03;       // bits 0-2: rotate count, bits 3-4: function
inline constexpr int read_map_select = 0x04;   // bits 0-1: the plane CPU reads come from
inline constexpr int mode = 0x05;  // bits 0-1: write mode, 3: read mode, 4: odd/even reads, 6: 256
inline constexpr int misc = 0x06;  // bit 0: graphics, bits 2-3: memory map
inline constexpr int colour_dont_care = 0x07;  // bits 0-3: planes read mode 1 compares
inline constexpr int bit_mask = 0x08;          // bits written from the data, the rest from latches
inline constexpr int count = 0x09;
}  // namespace gr

namespace attr {
inline constexpr int mode_control = 0x10;  // bit 0 graphics, 2 line graphics, 3 blink,
                                           // 5 no panning below the split, 6 256 colours
inline constexpr int overscan = 0x11;
inline constexpr int colour_plane_enable = 0x12;
inline constexpr int horizontal_pel_panning = 0x13;
inline constexpr int colour_select = 0x14;
inline constexpr int count = 0x15;
}  // namespace attr

// Input status 0 bits.
inline constexpr std::uint8_t status0_switch_sense = 0x10;       // bit 4
inline constexpr std::uint8_t status0_feature_inputs = 0x60;     // bits 5-6
inline constexpr std::uint8_t status0_retrace_interrupt = 0x80;  // bit 7: pending

// Input status 1 bits.
inline constexpr std::uint8_t status_display_inactive = 0x01;  // bit 0: h or v blanking
inline constexpr std::uint8_t status_vertical_retrace = 0x08;  // bit 3

inline constexpr std::uint32_t plane_bytes = 0x10000;     // 64 KiB per plane
inline constexpr std::uint32_t aperture_bytes = 0x10000;  // the CPU window at A0000h

}  // namespace vga
