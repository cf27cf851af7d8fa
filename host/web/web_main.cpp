// The entry point of the browser's module, which holds every program
// (web/WebBuild.cmake): argv[0], the page's Module.thisProgram, names the one
// to run. The page passes the options it takes from its address (`--keys`,
// `--clock`, `--frames`), in the command line's own words; the program then
// runs on a machine whose host is the page. The run ends as it does natively: Escape, or the key
// rules of a run on the virtual clock, which is a replay like a headless run.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.hpp"
#include "display/program.hpp"
#include "host/web/web_host.hpp"
#include "host/web/web_programs.hpp"
#include "platform/machine.hpp"
#include "platform/options.hpp"

// The page's figures: loop frames (keyboard polls), displayed frames, and the
// refresh rate the program set. Safe to call while the program waits.
extern "C" EMSCRIPTEN_KEEPALIVE double web_loop_frames() {
    const platform::Machine* m = platform::current_machine();
    return m ? static_cast<double>(m->key_polls()) : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE double web_displayed_frames() {
    const platform::Machine* m = platform::current_machine();
    return m ? static_cast<double>(m->displayed_frames()) : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE double web_refresh_hz() {
    platform::Machine* m = platform::current_machine();
    return m ? m->adapter().timing().refresh_hz() : 0;
}

// The display layer starts in the layout of `this_program`, which a module of
// one program defines; this module's main points it at the chosen program's
// layout before that program runs, so this one is never drawn in.
const program_info this_program = {"programs", "", nullptr, {0, 0, false}};

namespace {

const program_info* chosen_program(std::string_view name) {
    for (const program_info* p : web_programs()) {
        if (name == p->name) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const program_info* program = chosen_program(argc > 0 ? argv[0] : "");
    if (!program) {
        std::fprintf(stderr, "programs: no program called \"%s\" in this module\n",
                     argc > 0 ? argv[0] : "");
        return 2;
    }
    display_layout_in_use = &program->layout;
    const platform::ParseResult parsed =
        platform::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program->name, parsed.error.c_str());
        return 2;
    }
    const platform::Options& o = parsed.options;
    // The virtual clock is a replay: it ends by itself as a headless run
    // does, and gives the same frames as one.
    const bool virtual_clock = o.clock == platform::ClockKind::virtual_;
    platform::MachineConfig config;
    config.virtual_clock = virtual_clock;
    config.headless = virtual_clock;
    config.keys = o.keys;
    config.frames = o.frames;
    if (virtual_clock && !o.keys && !o.frames) {
        config.frames = platform::headless_default_frames;
    }
    config.program_name = program->name;
    config.host = host::make_web_host(virtual_clock);
    platform::install_machine(std::make_unique<platform::Machine>(std::move(config)));
    const int status = program->main_routine();
    platform::machine().end_run(status);
}
