// Where a 4:3 picture goes on a window or a terminal. Both hosts show the
// adapter's output as a monitor would: the whole picture at 4:3, as large as
// fits, centred, with black around it.
#pragma once

namespace host {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The largest rectangle of display shape shape_w:shape_h that fits in an area
// of area_w x area_h units, centred. A unit is unit_w wide by unit_h tall
// (1:1 for window pixels, about 1:2 for terminal cells). Empty if nothing fits.
Rect fit_picture(int area_w, int area_h, int unit_w, int unit_h, int shape_w = 4, int shape_h = 3);

// Sharp scaling: a picture of src_w x src_h pixels is first enlarged by whole
// factors with nearest-neighbour sampling to at least the size it is shown at,
// then smoothly reduced to that size. Pixels stay crisp and equally sized even
// when the final scale is not a whole number (5:6 pixels of a 320x200 mode).
struct Prescale {
    int x = 1, y = 1;
    bool operator==(const Prescale&) const = default;
};
Prescale sharp_prescale(int src_w, int src_h, int shown_w, int shown_h);

// The window's first size: the largest whole multiple of 320x240 that takes no
// more than nine tenths of the usable desktop, at least 640x480 unless the
// desktop is smaller than that (or its size unknown: 640x480).
struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
Size initial_window_size(int desktop_w, int desktop_h);

}  // namespace host
