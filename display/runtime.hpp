// Runtime services: keyboard read, console print, random numbers, port
// permission, byte fill and copy.
#pragma once

#include <cstdint>

#include "display/video_pointer.hpp"

// The keyboard read: a character code 0..255; or 0, then the scan code of an
// extended key on the next call; or -1 when polling finds no key.
int read_key(int echo, int wait, int signals);
// The scan code the last extended key left for the next call, -1 if none.
extern int pending_scan;
// Tells the platform that the program polled the keyboard (read_key without
// waiting), which both programs do once a frame: --stats counts loop frames so.
void note_key_poll();

// Formatted print to standard output, written out before it returns.
int console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0..32767 from a 32-bit seed that is 1 at load.
int random_int();
extern std::uint32_t random_seed;

// Port permission for ports first..last: 0 granted. The port library holds the
// privilege itself here, so this grants everything.
int grant_ports(std::uint32_t first, std::uint32_t last);

// Byte fill and copy into the video window.
void fill_bytes(video_pointer destination, int value, std::uint32_t count);
void copy_bytes(video_pointer destination, const void* source, std::uint32_t count);
