// How the stored map is scrambled in the program image, and undone at start-up.
#pragma once

// tilepan stores its map scrambled: every byte is raised (modulo 256) by one of these amounts,
// the first for even positions and the second for odd ones, and unscramble_map lowers it again.
// pack_tiles, which writes the stored map, and the program must use the same two values.
inline constexpr unsigned char map_scramble_even = 0x4D;
inline constexpr unsigned char map_scramble_odd = 0xB2;
