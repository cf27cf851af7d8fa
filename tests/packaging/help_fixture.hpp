// A help text in the layout usage_text() prints, with the kinds of entries it may grow: a flag,
// choices that are numbers, a short and a long spelling, a value and its text on one line or
// on the lines below.
#pragma once

inline constexpr const char* fixture_help = R"(Usage: demo [OPTION]...
Fly somewhere: a summary that runs
over two lines.

With no options the demo runs as it always has.

  --display auto|window|none
                     where to show it (auto: a window when a display is
                     reachable)
  --colors truecolor|256|16
                     how many colours the terminal shows
  -o, --output FILE.png
                     write the last frame
  --keys SCRIPT      type these keys, in order: words separated by spaces,
                     each one printable character, or esc, space, kp-up,
                     or +N to let N frames pass first
  --frames-dir DIR   write every frame as DIR/000001.png, ...
  --scale N          draw each pixel N times as wide
  --fullscreen       fill the screen
  -h, --help         show this help and exit

Headless, the run ends after 300 frames.

demo's keys:
  Right, Left        turn
  Escape             exit

Examples:
  demo
  demo --display none --keys 'space +10'

Exit status: 0 after Escape, 2 for a bad
command line.

Environment:
  DISPLAY            the X display a window
                     opens on
  DEMO_RENDERER      the default renderer

Files:
  ~/.config/demo/settings
                     options read before the
                     command line
)";
