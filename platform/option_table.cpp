// The one table of options: each option's name, value words or kind, bounds,
// default and --help text, written here once. The parser, its errors, --help,
// and so the manual pages and the completion, all read it; the outputs' rows
// come from the output kinds' table.
#include "host/output_picture.hpp"
#include "platform/options.hpp"
#include "platform/output_kinds.hpp"

namespace platform {

namespace {

// Packs an enumerator into the plain int that Choice holds, so one Choice type can carry the words
// of unrelated enums. The enum's type is lost here, and each row's store must cast back to the
// same one: choice("window", D::window) is undone by D(v.choice). Nothing checks the pairing, so a
// row whose words come from one enum and whose store casts to another still compiles. The word is
// kept as a view, so it must outlive the table; string literals do.
template <typename Enum>
Choice choice(std::string_view word, Enum e) {
    return {word, static_cast<int>(e)};
}

}  // namespace

// The renderer's words: the table's --renderer and VGA_DEMOS_RENDERER read them.
const std::vector<Choice>& renderer_words() {
    using R = host::Renderer;
    // Built on the first call and kept until the program ends, so a Choice pointer found in it
    // stays good. The --renderer row takes a copy of this list, while parse_renderer searches this
    // one directly; a word added here therefore reaches both, as well as the help text's list of
    // words.
    static const std::vector<Choice> words = {choice("auto", R::automatic), choice("gpu", R::gpu),
                                              choice("software", R::software)};
    return words;
}

// The order of rows matters twice: --help lists each group's rows in this order, and find_option
// returns the first row whose name matches. A row needs either a store or an output, because
// parse_options calls store unchecked for rows without one. Fields that a row leaves out take
// OptionRow's defaults: no value, the run group, no bounds, and no --no- form.
const std::vector<OptionRow>& option_table() {
    using C = host::TerminalColours;
    using D = DisplayKind;
    using K = ClockKind;
    using P = host::TerminalPixels;
    // The lambda runs once, on the first call, and the vector is const from then on. That lets
    // find_option and check_output_value hand out pointers to rows without copying them. The names
    // and placeholders are views, so whatever they are taken from, the output kinds' table
    // included, must last as long as this vector.
    static const std::vector<OptionRow> rows = [] {
        // These rows come before the outputs in --help. ClockKind::automatic has no word of its
        // own, so it holds only while --clock is not given. --frames sets a minimum and leaves max
        // at 0, which means no upper bound: 0 is refused with "--frames takes a whole number above
        // 0", while 1 and up pass. The text of --keys is joined at run time with key_names(),
        // which is why a row's text is a std::string and not a view like its other words.
        std::vector<OptionRow> r = {
            {.name = "--display",
             .kind = ValueKind::choice,
             .choices = {choice("auto", D::automatic), choice("window", D::window),
                         choice("terminal", D::terminal), choice("none", D::none)},
             .noun = "display",
             .text = "where to show it (auto: a window when a display is reachable, else this "
                     "terminal)",
             .store = [](Options& o, const OptionValue& v) { o.display = D(v.choice); }},
            {.name = "--clock",
             .kind = ValueKind::choice,
             .choices = {choice("real", K::real), choice("virtual", K::virtual_)},
             .noun = "clock",
             .text =
                 "real: the beam keeps wall-clock time (default with a display); virtual: time "
                 "moves with the program's own port and memory accesses, runs as fast as the "
                 "machine allows and gives the same frames on every run (default with --display "
                 "none)",
             .store = [](Options& o, const OptionValue& v) { o.clock = K(v.choice); }},
            {.name = "--keys",
             .kind = ValueKind::script,
             .placeholder = "SCRIPT",
             .text = "type these keys, in order: words separated by spaces, each one printable "
                     "character, or " +
                     key_names() +
                     " (names in any case), or a key after ctrl- alt- or shift- (ctrl-x, "
                     "alt-f4), or +N to let N frames pass first; @FILE reads the words from FILE "
                     "('#' starts a comment there)",
             .store =
                 [](Options& o, const OptionValue& v) {
                     // Both fields are set whichever form was given, so a later --keys replaces an
                     // earlier one completely. After "--keys a --keys @f" the script a is gone:
                     // keys holds an empty script and keys_file is "f". Setting only the field in
                     // use would leave the two forms mixed.
                     o.keys = v.script;
                     // Empty when the script was written on the command line, which also clears a
                     // file named by an earlier --keys.
                     o.keys_file = v.path;
                 }},
            {.name = "--frames",
             .kind = ValueKind::count,
             .placeholder = "N",
             .noun = "frame count",
             .min = 1,
             .text = "type Escape after N displayed frames",
             .store = [](Options& o, const OptionValue& v) { o.frames = v.count; }},
        };
        // The outputs, from their own table: each kind's option, value and text.
        for (const OutputKind& kind : output_kinds()) {
            // An output row has no store: parse_options sees its output id and writes the path
            // into Options::outputs itself. Several kinds may carry the same option name, giving
            // several rows with one name; check_output_value then tries each of them. With no
            // group given they fall into the run group, between --frames and --output-scale.
            r.push_back({.name = kind.option,
                         .kind = ValueKind::path,
                         .placeholder = kind.placeholder,
                         .noun = kind.noun,
                         .text = std::string(kind.help),
                         .output = kind.id});
        }
        // A separate list, because the output rows have to be added between the two halves. Choice
        // codes need not be enumerators: --output-scale stores its number as it is, so "4" gives
        // output_scale 4. The bound max_scale on --scale is what makes its cast from a 64-bit
        // count to int lossless. A synonym carries the code of the choice it stands for, so "full"
        // and "truecolor" reach the store as the same value. Rows with an unset also accept
        // --no-NAME; --help and --version have none, so "--no-help" is an unknown option.
        const std::vector<OptionRow> rest = {
            {.name = "--output-scale",
             .kind = ValueKind::choice,
             .choices = {{"raw", host::raw_output_scale},
                         {"1", 1},
                         {"2", 2},
                         {"3", 3},
                         {"4", 4},
                         {"5", 5},
                         {"6", 6},
                         {"7", 7},
                         {"8", 8}},
             .noun = "output scale",
             .text = "the size of every picture written: the recordings, --frames-dir, "
                     "--screenshot and the screenshot key. raw: the VGA's own pixels, 320x200 "
                     "or 320x240, their shape given only in the file (which most viewers and "
                     "players ignore, so a 320x200 mode looks squashed); N: the 4:3 picture at "
                     "N times 320x240 (4 gives 1280x960), each VGA pixel a block of whole "
                     "pixels, so it looks as on the monitor anywhere",
             .default_text = "raw",
             .store = [](Options& o, const OptionValue& v) { o.output_scale = v.choice; }},
            {.name = "--inspect-point",
             .kind = ValueKind::place,
             .placeholder = "PLACE",
             .noun = "inspector place",
             .text = "draw --inspect-frames' pictures with the pointer at PLACE, showing its "
                     "tooltip and highlight: pixel:X,Y (video memory), plane:P:X,Y, scanned:X,Y "
                     "(the frame as scanned out), register:NAME (CR0D, SR02, GR05, AR10, Misc), "
                     "colour:N or line:N (the beam strip)",
             .store = [](Options& o, const OptionValue& v) { o.inspect_point = v.point; }},
            {.name = "--stats",
             .text = "at exit, print one line of frame statistics on standard error: loop frames, "
                     "frames displayed, presented and dropped, the refresh rate, the mean and "
                     "99th-percentile time between presents, and the CPU time used",
             .store = [](Options& o, const OptionValue&) { o.stats = true; },
             .unset = [](Options& o) { o.stats = false; }},
            {.name = "--fullscreen",
             .text = "start full screen (--no-fullscreen starts in a window when the settings "
                     "file says fullscreen)",
             .group = OptionGroup::window,
             .store = [](Options& o, const OptionValue&) { o.fullscreen = true; },
             .unset = [](Options& o) { o.fullscreen = false; }},
            {.name = "--inspect",
             .text = "open the inspector beside the picture: video memory, the planes, the "
                     "registers, the palette and each frame's writes, live (F2 opens and closes "
                     "it)",
             .group = OptionGroup::window,
             .store = [](Options& o, const OptionValue&) { o.inspect = true; },
             .unset = [](Options& o) { o.inspect = false; }},
            {.name = "--watch",
             .kind = ValueKind::watchpoint,
             .placeholder = "WHAT",
             .noun = "watchpoint",
             .text = "stop at each write to WHAT while an inspector looks: a register (CR0C, "
                     "SR02, GR05, AR10), a port (3C9h) or video memory (mem:0000-3E7F), each "
                     "optionally =VALUE in hex (CR0C=4B); may be given again. In a window the "
                     "machine pauses after the write with the inspector open; with --display "
                     "none each hit adds a picture to --inspect-frames' folder",
             .group = OptionGroup::window,
             .store = [](Options& o,
                         const OptionValue& v) { o.watchpoints.push_back(v.watchpoint); }},
            {.name = "--scale",
             .kind = ValueKind::count,
             .placeholder = "N",
             .noun = "scale",
             .min = 1,
             .max = max_scale,
             .text = "a window of N times 320x240",
             .default_text = "the largest that fits the desktop",
             .group = OptionGroup::window,
             .store = [](Options& o,
                         const OptionValue& v) { o.scale = static_cast<int>(v.count); }},
            {.name = "--renderer",
             .kind = ValueKind::choice,
             .choices = renderer_words(),
             .noun = "renderer",
             .text =
                 "gpu: textures through the graphics driver; software: our own scaler into the "
                 "window (auto: gpu unless the OpenGL driver is a software one; the environment "
                 "variable VGA_DEMOS_RENDERER sets the default)",
             .group = OptionGroup::window,
             .store = [](Options& o,
                         const OptionValue& v) { o.renderer = host::Renderer(v.choice); }},
            {.name = "--screenshot-dir",
             .kind = ValueKind::path,
             .placeholder = "DIR",
             .text = "where the screenshot and recording keys save",
             .default_text = "the current folder",
             .group = OptionGroup::window,
             .store = [](Options& o, const OptionValue& v) { o.screenshot_dir = v.path; }},
            {.name = "--colors",
             .kind = ValueKind::choice,
             .choices = {choice("truecolor", C::truecolor), choice("256", C::indexed_256),
                         choice("16", C::indexed_16), choice("8", C::indexed_8),
                         choice("none", C::none)},
             .synonyms = {choice("full", C::truecolor)},
             .noun = "colour count",
             .text = "the colours to draw with (chafa's full is taken for truecolor)",
             .default_text = "what COLORTERM, TERM and the terminal database say the terminal has",
             .group = OptionGroup::terminal,
             .store = [](Options& o, const OptionValue& v) { o.colours = C(v.choice); }},
            {.name = "--pixels",
             .kind = ValueKind::choice,
             .choices = {choice("auto", P::automatic), choice("cells", P::cells),
                         choice("sixel", P::sixel), choice("kitty", P::kitty)},
             .synonyms = {choice("symbols", P::cells), choice("sixels", P::sixel)},
             .noun = "picture kind",
             .text = "cells: two pixels a character cell; sixel or kitty: real pixels through that "
                     "graphics protocol (auto: a protocol the terminal says it speaks, else cells; "
                     "chafa's symbols and sixels are taken for cells and sixel)",
             .group = OptionGroup::terminal,
             .store = [](Options& o, const OptionValue& v) { o.pixels = P(v.choice); }},
            {.name = "--help",
             .short_name = "-h",
             .text = "show this help and exit",
             .group = OptionGroup::about,
             .store = [](Options& o, const OptionValue&) { o.help = true; }},
            {.name = "--version",
             .text = "show the version and exit",
             .group = OptionGroup::about,
             .store = [](Options& o, const OptionValue&) { o.version = true; }},
        };
        // Appended at the end so that the order stays: the first rows, the outputs, then these.
        // The rows are copied, as rest is const.
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    }();
    // A reference to the one shared table; callers may keep pointers into it for the whole run.
    return rows;
}

}  // namespace platform
