#include "platform/run.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/machine.hpp"
#include "platform/options.hpp"

#ifndef VGA_DEMOS_VERSION
#define VGA_DEMOS_VERSION "unknown"
#endif

namespace platform {

namespace {

extern "C" void on_stop_signal(int sig) {
    if (Machine* m = current_machine()) {
        m->emergency_stop();
    }
    _exit(128 + sig);
}

extern "C" void on_fatal_signal(int sig) {
    if (Machine* m = current_machine()) {
        m->emergency_stop();
    }
    std::signal(sig, SIG_DFL);
    raise(sig);
}

void install_signal_handlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_stop_signal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &sa, nullptr);
    }
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(sig, &sa, nullptr);
    }
}

// Picks the host; on failure prints why and returns nullptr.
std::unique_ptr<host::Host> open_host(const program_info& program, const Options& o,
                                      host::Renderer renderer, bool real_time) {
    const DisplayKind kind = o.display;
    host::HostOptions ho;
    ho.title = program.name;
    ho.real_time = real_time;
    ho.fullscreen = o.fullscreen;
    ho.scale = o.scale;
    ho.renderer = renderer;
    ho.colours = o.colours;
    ho.pixels = o.pixels;
    std::string why;
    std::unique_ptr<host::Host> h;
    switch (kind) {
        case DisplayKind::none:
            return host::make_headless_host();
        case DisplayKind::window:
            h = host::make_window_host(ho, &why);
            break;
        case DisplayKind::terminal:
            h = host::make_terminal_host(ho, &why);
            break;
        case DisplayKind::automatic:
            if (host::window_reachable()) {
                h = host::make_window_host(ho, &why);
            } else if (host::terminal_reachable()) {
                h = host::make_terminal_host(ho, &why);
            } else {
                why =
                    "no display to show the picture on: no window system is reachable and "
                    "standard input and output are not a terminal (run it in a terminal, "
                    "set DISPLAY, or use --display none)";
            }
            break;
    }
    if (!h) {
        std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
    }
    return h;
}

}  // namespace

int run(const program_info& program, const std::vector<std::string>& args) {
    const ParseResult parsed = parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.name, parsed.error.c_str());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usage_text(program.name, program.summary).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("%s %s\n", program.name, VGA_DEMOS_VERSION);
        return 0;
    }
    host::Renderer renderer = host::Renderer::automatic;
    if (o.renderer) {
        renderer = *o.renderer;
    } else if (const char* env = std::getenv("VGA_DEMOS_RENDERER"); env && *env) {
        if (!parse_renderer(env, &renderer)) {
            std::fprintf(stderr,
                         "%s: unknown renderer '%s' in VGA_DEMOS_RENDERER: set it to auto, gpu or "
                         "software, or unset it\n",
                         program.name, env);
            return 2;
        }
    }

    const bool headless = o.display == DisplayKind::none;
    const bool virtual_clock =
        o.clock == ClockKind::virtual_ || (o.clock == ClockKind::automatic && headless);
    MachineConfig config;
    config.virtual_clock = virtual_clock;
    config.headless = headless;
    config.keys = o.keys;
    config.frames = o.frames;
    if (headless && !o.keys && !o.frames) {
        config.frames = headless_default_frames;
    }
    config.record_gif = o.record_gif;
    config.frames_dir = o.frames_dir;
    config.screenshot_png = o.screenshot_png;
    config.trace_io = o.trace_io;
    config.screenshot_dir = o.screenshot_dir;
    config.stats = o.stats;
    config.program_name = program.name;
    config.host = open_host(program, o, renderer, !virtual_clock);
    if (!config.host) {
        return 1;
    }
    install_machine(std::make_unique<Machine>(std::move(config)));
    install_signal_handlers();
    std::string error;
    if (!machine().open_outputs(&error)) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
        machine().emergency_stop();
        machine().host().shutdown();
        return 1;
    }
    const int status = program.main_routine();
    machine().end_run(status);
}

}  // namespace platform
