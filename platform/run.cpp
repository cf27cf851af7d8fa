// Process start and exit: the command line, the host, the signal handlers,
// then the program's main routine on a machine of its own.
#include "platform/run.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/machine.hpp"
#include "platform/options.hpp"
#include "platform/output_paths.hpp"
#include "platform/settings.hpp"
#include "platform/shown.hpp"

#ifndef VGA_DEMOS_VERSION
#define VGA_DEMOS_VERSION "unknown"
#endif

namespace platform {

namespace {

// A stop signal only asks: the program's thread finishes the outputs. One
// more while they are being finished gives up what is not yet complete, and
// the program's thread says what it kept and what it gave up. A third ends
// the run at once from here, still removing only what was not complete. A
// closed pipe on standard output asks once, and its repeats (every later
// write) are not further requests.
extern "C" void on_stop_signal(int sig) {
    int none = 0;
    const bool first = stop_requested.compare_exchange_strong(none, sig);
    if (!first && sig == SIGPIPE) {
        return;
    }
    if (stop_requests.fetch_add(1) + 1 < 3) {
        return;
    }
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

void install_suspend_handler();

// Ctrl+Z or SIGTSTP: the terminal goes back to the shell, then the process
// stops as it would without a handler (the default action, so that a process
// group with no shell to continue it is not stopped). Execution resumes here
// on SIGCONT, and the host takes the terminal again.
extern "C" void on_suspend_signal(int) {
    const int saved_errno = errno;
    Machine* m = current_machine();
    if (m) {
        m->suspend_from_signal();
    }
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    install_suspend_handler();
    if (m) {
        m->resume_from_signal();
    }
    errno = saved_errno;
}

void install_suspend_handler() {
    struct sigaction sa {};
    // A shell without job control ignores it for us: keep it so.
    if (sigaction(SIGTSTP, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) {
        return;
    }
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_suspend_signal;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

void install_signal_handlers() {
    install_suspend_handler();
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_stop_signal;
    // Every signal whose default is to end the process, but the faults.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                    SIGPROF, SIGIO, SIGPWR, SIGXCPU, SIGXFSZ, SIGSTKFLT}) {
        sigaction(sig, &sa, nullptr);
    }
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        sigaction(sig, &sa, nullptr);
    }
}

// The window's display went away: the host says so and ends the process with
// status 1, on the program's thread (the window's thread only reports the
// loss); first, the outputs are finished and what they kept is named.
void keep_outputs_now() {
    if (Machine* m = current_machine()) {
        m->keep_outputs_for_lost_display();
    }
}

// Picks the host; on failure prints why and returns nullptr.
std::unique_ptr<host::Host> open_host(const program_info& program, const Options& o,
                                      host::Renderer renderer, bool real_time,
                                      const char* const* keys) {
    const DisplayKind kind = o.display;
    host::HostOptions ho;
    ho.title = program.name;
    for (; keys && keys[0] && keys[1]; keys += 2) {
        ho.program_keys.push_back({keys[0], keys[1]});
    }
    ho.real_time = real_time;
    ho.fullscreen = o.fullscreen;
    ho.inspect = o.inspect || !o.watchpoints.empty();  // a watchpoint stops in the inspector
    ho.scale = o.scale;
    ho.renderer = renderer;
    ho.display_lost = keep_outputs_now;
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
        case DisplayKind::automatic: {
            bool no_display = false;
            h = host::make_window_host_if_reachable(ho, &why, &no_display);
            if (!no_display) {
                break;
            }
            if (host::terminal_reachable()) {
                if (o.inspect) {
                    // Asked in a window, and the run can go on in the terminal without it.
                    std::fprintf(stderr,
                                 "%s: note: no window system is reachable, so this run shows "
                                 "in the terminal, without the inspector (--inspect)\n",
                                 program.name);
                }
                h = host::make_terminal_host(ho, &why);
            } else {
                why =
                    "no display to show the picture on: no window system is reachable and "
                    "standard input and output are not a terminal (run it in a terminal, "
                    "set DISPLAY, or use --display none)";
            }
            break;
        }
    }
    if (!h) {
        std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
    }
    return h;
}

// --help and --version: true, having answered, when the options ask for either.
bool answered_help_or_version(const program_info& program, const Options& o,
                              const char* const* keys) {
    if (o.help) {
        std::vector<host::KeyLine> demo_keys;
        for (; keys && keys[0] && keys[1]; keys += 2) {
            demo_keys.push_back({keys[0], keys[1]});
        }
        std::fputs(usage_text(program.name, program.summary, demo_keys).c_str(), stdout);
        return true;
    }
    if (o.version) {
        std::fputs(version_text(program.name).c_str(), stdout);
        return true;
    }
    return false;
}

// Said once when an input that is a FIFO or a pipe has given nothing for a second: the run
// is waiting for a writer that may never come, and Ctrl+C ends the wait (the signal handlers
// are not installed yet, so it ends the process as it would any program's).
std::function<void()> waiting_note(const program_info& program, std::string what) {
    return [name = program.name, what = std::move(what)] {
        std::fprintf(stderr,
                     "%s: note: waiting for %s, which nothing has written to yet (Ctrl+C gives "
                     "up)\n",
                     name, what.c_str());
    };
}

// What the whole command line asks that a run cannot do, as one line; empty when none.
std::string command_line_fault(const ParseResult& alone, const Options& o) {
    if (alone.error.empty() && !alone.repeated_output.empty()) {
        return alone.repeated_output;
    }
    if (o.inspect && (o.display == DisplayKind::none || o.display == DisplayKind::terminal)) {
        return std::string("--inspect opens the inspector's window beside the picture's, and ") +
               (o.display == DisplayKind::none ? "--display none" : "--display terminal") +
               " has none: write the inspector with --inspect-frames DIR, or leave out "
               "--inspect (--no-inspect over the settings file)";
    }
    return check_screenshot_dir(o.screenshot_dir);
}

}  // namespace

int run(const program_info& program, const std::vector<std::string>& args,
        const char* const* keys) {
    // --help and --version answer whatever the settings file holds, a bad line included.
    const ParseResult alone = parse_options(args);
    if (alone.error.empty() && answered_help_or_version(program, alone.options, keys)) {
        return 0;
    }
    // The settings file first, so that the command line, parsed after it, overrides it.
    std::vector<std::string> all_args;
    std::string settings_error;
    if (const std::string path = settings_path();
        !path.empty() &&
        !read_settings(path, program.name, &all_args, &settings_error,
                       waiting_note(program, "the settings file " + shown(path)))) {
        std::fprintf(stderr, "%s: %s\n", program.name, settings_error.c_str());
        return 2;
    }
    all_args.insert(all_args.end(), args.begin(), args.end());
    ParseResult parsed = parse_options(all_args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.name, parsed.error.c_str());
        return 2;
    }
    Options& o = parsed.options;
    if (answered_help_or_version(program, o, keys)) {
        return 0;
    }
    if (const std::string fault = command_line_fault(alone, o); !fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.name, fault.c_str());
        return 2;
    }
    // The key script's file, read once now that the script that wins is known.
    if (!o.keys_file.empty()) {
        std::string error;
        if (!read_key_file(o.keys_file,
                           waiting_note(program, "the key script " + shown(o.keys_file)), &*o.keys,
                           &error)) {
            std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
            return 2;
        }
    }
    host::Renderer renderer = host::Renderer::automatic;
    if (o.renderer) {
        renderer = *o.renderer;
    } else if (const char* env = std::getenv("VGA_DEMOS_RENDERER"); env && *env) {
        if (!parse_renderer(env, &renderer)) {
            std::string words;
            for (const Choice& c : renderer_words()) {
                words += (words.empty() ? "" : ", ") + std::string(c.word);
            }
            std::fprintf(stderr,
                         "%s: unknown renderer '%s' in VGA_DEMOS_RENDERER: set it to one of %s, "
                         "or unset it\n",
                         program.name, shown(env).c_str(), words.c_str());
            return 2;
        }
    }

    const std::string path_error = check_output_paths(o.outputs);
    if (!path_error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.name, path_error.c_str());
        return 2;
    }

    const bool headless = o.display == DisplayKind::none;
    if (!o.watchpoints.empty() && o.outputs[Output::inspect_frames].empty() &&
        (headless || o.display == DisplayKind::terminal)) {
        std::fprintf(stderr,
                     "%s: --watch has no inspector to stop in: add --inspect-frames DIR for a "
                     "picture of each hit, or show the picture in a window\n",
                     program.name);
        return 2;
    }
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
    config.outputs = o.outputs;
    config.output_scale = o.output_scale;
    config.screenshot_dir = o.screenshot_dir;
    config.stats = o.stats;
    config.inspect_point = o.inspect_point;
    config.program_name = program.name;
    config.watchpoints = o.watchpoints;
    config.host = open_host(program, o, renderer, !virtual_clock, keys);
    if (!config.host) {
        return 1;
    }
    install_machine(std::make_unique<Machine>(std::move(config)));
    install_signal_handlers();
    std::string error;
    if (!machine().open_outputs(&error)) {
        machine().check_stop();  // stopped while an output waited (a FIFO's reader)
        machine().fail_run(error);
    }
    const int status = program.main_routine();
    machine().end_run(status);
}

}  // namespace platform
