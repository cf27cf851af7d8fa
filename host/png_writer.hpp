// Indexed PNG: the frame's colour indices and 256-colour palette as they are,
// with a pHYs chunk giving the pixel shape (5:6 for 320x200, 1:1 for 320x240).
#pragma once

#include <cstdint>
#include <string>

#include "vga/frame.hpp"

namespace host {

// Encodes the frame into the file open as fd. False with *error (the cause
// and its fix) when a write fails.
bool encode_png(int fd, const vga::Frame& frame, std::string* error);

// An RGB picture (3 bytes a pixel, rows `width` pixels apart) into fd.
bool encode_rgb_png(int fd, int width, int height, const std::uint8_t* rgb, std::string* error);

// Writes atomically: a complete file appears at path, or nothing does (see
// OutputFile: never through or over a link).
bool write_png(const std::string& path, const vga::Frame& frame, std::string* error);

// Reads an indexed 8-bit PNG back (tests and tools): pixels and palette.
bool read_png(const std::string& path, vga::Frame* frame, std::string* error);

}  // namespace host
