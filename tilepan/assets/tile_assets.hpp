// The tile sheet, the tile palette and the stored map built into tilepan.
#pragma once

// The three data assets built into tilepan. They are generated at build time by tools/pack_tiles
// from tiles.png and map.txt in this folder. They are not const: at start-up the program blacks
// out colour 0 of the palette and unscrambles the map in place.

// 62 tiles of 32x32 pixels and a 512-byte tail, one byte a pixel. Tile n is bytes n * 1024 to
// n * 1024 + 1023; its pixel row r is the 32 bytes at r * 32, four 8-byte plane groups, and byte
// k of group q is the pixel in column 4k + q. Tiles 0 to 35 hold the art, in colours 0 to 47;
// tiles 36 to 61 and the tail are zero.
extern unsigned char tile_sheet[64000];

// Byte 0 is unused (0); colour k (0 to 254) is red, green, blue at 1 + 3k, 2 + 3k, 3 + 3k, each
// a 6-bit DAC intensity. Colour 0 is black; colours 48 to 254 and bytes 766 and 767 are 0.
extern unsigned char tile_palette[768];

// 12 rows of 20 cell characters (cell c, r at 20r + c), then 60 zero bytes, every byte raised by
// map_scramble_even or map_scramble_odd (map_scramble.hpp) for its position.
extern unsigned char scroll_map[300];
