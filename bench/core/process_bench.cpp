// Whole-process runs of warpfield: what a user's start-up costs, and what a
// real-time run waiting on the retrace costs the host.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Usage {
    double cpu_seconds = 0;
    int status = -1;
};

Usage run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Usage u;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return u;
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage ru{};
    wait4(pid, &u.status, 0, &ru);
    u.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                    (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return u;
}

// Headless start-up to exit: banner, mode switch, palette, stars, one frame.
void BM_WarpfieldHeadlessStartUpToExit(benchmark::State& state) {
    for (auto _ : state) {
        const Usage u = run({WARPFIELD_PATH, "--display", "none", "--keys", "x esc"});
        if (u.status != 0) {
            state.SkipWithError("warpfield failed");
            return;
        }
    }
}
BENCHMARK(BM_WarpfieldHeadlessStartUpToExit)->Unit(benchmark::kMillisecond);

// 600 frames on the real clock (about ten seconds of the 240-line mode's
// refresh): the program spins on the retrace bit all along, and the host
// should hardly notice. Reported: CPU seconds the process used.
void BM_WarpfieldRealTime600Frames(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        const Usage u = run({WARPFIELD_PATH, "--display", "none", "--clock", "real", "--frames", "600"});
        if (u.status != 0) {
            state.SkipWithError("warpfield failed");
            return;
        }
        cpu += u.cpu_seconds;
    }
    state.counters["cpu_seconds_per_600_frames"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WarpfieldRealTime600Frames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
