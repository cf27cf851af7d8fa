// The picture as character cells of two pixels each (upper half block over
// lower), and what the terminal already shows of it, so that a new picture
// writes only the cells that differ: runs of cells, with cursor moves between
// them and colour codes only where the colour changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/picture_fit.hpp"

namespace host {

class CellScreen {
public:
    // The picture takes the cells of placed (0-based) on a screen screen_cols
    // wide, in colours of depth. What the terminal shows there is unknown, so
    // the next update writes every cell.
    void reset(TerminalColours depth, Rect placed, int screen_cols);

    // The terminal's cells are no longer what we wrote (it was cleared).
    void forget();

    // Appends to out what turns the terminal's cells into the picture
    // half_cells: placed.width x (placed.height * 2) RGBA pixels, one per half
    // cell, top halves on even rows. Nothing when nothing changed.
    void update(const std::vector<std::uint8_t>& half_cells, std::string* out);

    // Cells written by the last update.
    int cells_written() const { return cells_written_; }

private:
    TerminalColours depth_ = TerminalColours::truecolor;
    Rect placed_{};
    int screen_cols_ = 0;
    std::vector<std::uint64_t> shown_;  // per cell: glyph and colours, or unknown
    int cells_written_ = 0;
    std::vector<char> codes_;  // update()'s codes as they are made, kept between updates
};

}  // namespace host
