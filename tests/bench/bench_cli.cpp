// The whole path as an operator runs it: halyard-cli reads the Hosts branch
// of halyard-cpe-sim with N generated parameters and writes it as csv or json
// (to /dev/null), a fresh process each time. Its yardstick, measured in the
// same run: a small program of this build (this one, started with
// --sink-session) that plays the least ACS against the same simulator: the
// connection request, the Inform answered, the same two requests, and the
// simulator's same two reply bodies received over loopback HTTP with
// libmicrohttpd and discarded. Prints figures; checks nothing.
//
//   params=N format=F wall_ms=W peak_rss_mb=M floor_wall_ms=X ratio=R
//       prebuilt_floor_ms=P
//
// wall_ms runs from halyard-cli's start to its exit (connection request,
// session, output); floor_wall_ms from the sink's start until it has taken
// both bodies and exited. Each is the median of HALYARD_BENCH_REPEATS runs
// (default 5, as the figures that asked for this bench were taken), after
// one untimed read that warms the simulator up;
// peak_rss_mb is halyard-cli's largest resident size.
// prebuilt_floor_ms is a lower yardstick still: a sink (--sink) sent the two
// bodies built in advance, so without the simulator's time to build them,
// which sim_answer_ms gives per N (measured once, in this process), beside
// bodies_mb, the two bodies' size in MiB (the unit of peak_rss_mb).
// Usage: bench-cli [N ...]   (default 10000 100000)

#include <microhttpd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"
#include "../support/RawClient.h"
#include "SessionSink.h"
#include "SimProcess.h"

namespace {

using namespace halyard;

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    double peakRssMb = 0;
};

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// --measure FILE PROGRAM [ARG ...]: runs PROGRAM as a child of this small
// process and writes "EXITED_OK WALL_MS PEAK_KB" to FILE. The detour keeps the
// peak PROGRAM's own: the kernel carries a process's largest size over an
// exec, so a program started straight from this bench, which holds a whole
// generated model, would report the bench's size as its peak.
int RunMeasured(const char* file, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return 1;
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    FILE* out = std::fopen(file, "w");
    if (!out) return 1;
    std::fprintf(out, "%d %.3f %ld\n", WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0,
                 wallMs, usage.ru_maxrss);
    return std::fclose(out) == 0 ? 0 : 1;
}

// Runs `args` through --measure; standard output (and, with `alsoErrors`,
// standard error) goes to /dev/null.
ProcessRun Measure(const std::vector<std::string>& args, bool alsoErrors) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("halyard-bench-run-" + std::to_string(::getpid())))
                                 .string();
    std::vector<std::string> launcher = {SelfPath(), "--measure", file};
    launcher.insert(launcher.end(), args.begin(), args.end());
    const pid_t pid = bench::SpawnQuiet(launcher, alsoErrors);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {};
    }
    ProcessRun run;
    int ok = 0;
    long peakKb = 0;
    FILE* in = std::fopen(file.c_str(), "r");
    if (in && std::fscanf(in, "%d %lf %ld", &ok, &run.wallMs, &peakKb) == 3) {
        run.ok = ok == 1;
        run.peakRssMb = static_cast<double>(peakKb) / 1024.0;
    }
    if (in) std::fclose(in);
    std::remove(file.c_str());
    return run;
}

// halyard-cli's progress line would only mix with the figures.
ProcessRun RunQuiet(const std::vector<std::string>& args) { return Measure(args, true); }

// --sink: takes POSTs on the listening socket it was handed, discards their
// bodies, and exits after the second one has come whole. The socket is made
// before the sink starts, so no port is looked for, tried or raced for.
MHD_Result SinkRequest(void* cls, MHD_Connection* connection, const char*, const char*, const char*,
                       const char*, std::size_t* size, void** context) {
    if (*context == nullptr) {
        *context = connection;  // the headers: wait for the body
        return MHD_YES;
    }
    if (*size != 0) {
        *size = 0;  // discarded
        return MHD_YES;
    }
    static_cast<std::atomic<int>*>(cls)->fetch_add(1);
    MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    const MHD_Result queued = MHD_queue_response(connection, 204, response);
    MHD_destroy_response(response);
    return queued;
}

int RunSink() {
    std::atomic<int> bodies{0};
    MHD_Daemon* daemon =
        MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &SinkRequest,
                         &bodies, MHD_OPTION_LISTEN_SOCKET, bench::kHandedFd, MHD_OPTION_END);
    if (!daemon) return 1;
    while (bodies.load() < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
    MHD_stop_daemon(daemon);
    return 0;
}

// The floor: the session sink started, its session with the simulator run,
// the sink gone.
ProcessRun MeasureFloor(std::uint16_t acsPort, std::uint16_t crPort) {
    return Measure({SelfPath(), "--sink-session", std::to_string(acsPort), std::to_string(crPort)},
                   false);
}

// The lower floor: the sink started, both bodies sent to it, the sink gone.
// The bodies go to its socket at once; the system holds the connections
// until the sink takes them.
ProcessRun MeasurePrebuiltFloor(const std::vector<std::string>& bodies) {
    std::uint16_t port = 0;
    const int listening = test::ListenOnLoopback(&port);
    const auto start = std::chrono::steady_clock::now();
    const pid_t sink = bench::SpawnQuiet({SelfPath(), "--sink"}, false, listening);
    ::close(listening);
    if (sink < 0) return {};
    for (const std::string& body : bodies) {
        test::RawClient client("127.0.0.1", port, 60000);
        client.send("POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n");
        client.send(body);
        client.readStatus();
    }
    ProcessRun run;
    int status = 0;
    if (::waitpid(sink, &status, 0) != sink) return run;
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Repeats() {
    const char* text = std::getenv("HALYARD_BENCH_REPEATS");
    const int repeats = text ? std::atoi(text) : 5;
    return repeats > 0 ? repeats : 5;
}

// A stored device for the simulator, in throw-away settings and logs.
bool StoreDevice(std::uint16_t acsPort, std::uint16_t crPort) {
    return RunQuiet({bench::SiblingProgram("halyard-cli"), "device", "set", "Gateway", "--acs-port",
                     std::to_string(acsPort), "--acs-path", "/acs", "--cpe-address", "127.0.0.1",
                     "--cpe-port", std::to_string(crPort), "--cpe-username", "cpe",
                     "--cpe-password", "secret"})
        .ok;
}

void MeasureCount(std::size_t count) {
    const std::uint16_t acsPort = test::FreeLoopbackPort();
    const std::uint16_t crPort = test::FreeLoopbackPort();
    const pid_t sim = bench::SpawnSimulator(count, acsPort, crPort);
    if (sim < 0 || !test::WaitUntilAccepts(crPort, std::chrono::seconds(120)) ||
        !StoreDevice(acsPort, crPort)) {
        std::printf("params=%zu failed to start\n", count);
        if (sim > 0) ::kill(sim, SIGTERM);
        return;
    }
    double answerMs = 0;
    const std::vector<std::string> bodies = bench::HostsReplies(count, &answerMs);
    // The device builds each reply while halyard-cli, or the session sink,
    // waits for it; the prebuilt floor's bodies are ready beforehand.
    std::size_t bodyBytes = 0;
    for (const std::string& body : bodies) bodyBytes += body.size();
    std::printf(
        "params=%zu sim_answer_ms=%.0f bodies_mb=%.1f (the answer time is in wall_ms and "
        "floor_wall_ms, not in prebuilt_floor_ms)\n",
        count, answerMs, static_cast<double>(bodyBytes) / (1024.0 * 1024.0));
    // One read first, not timed: the simulator's first session touches its
    // memory for the first time, which would be charged to whichever run
    // came first (always halyard-cli's first csv), and the logs of a
    // previous run are then there to be cleared, as they are in use.
    RunQuiet({bench::SiblingProgram("halyard-cli"), "get", "Gateway", bench::kHosts, "--format",
              "csv", "--loopback-only"});
    for (const char* format : {"csv", "json"}) {
        std::vector<double> walls, peaks, floors, prebuilt;
        bool ok = true;
        const char* failed = "";
        for (int run = 0; run < Repeats() && ok; ++run) {
            const ProcessRun cli = RunQuiet({bench::SiblingProgram("halyard-cli"), "get", "Gateway",
                                             bench::kHosts, "--format", format, "--loopback-only"});
            const ProcessRun floor = MeasureFloor(acsPort, crPort);
            const ProcessRun lower = MeasurePrebuiltFloor(bodies);
            ok = cli.ok && floor.ok && lower.ok;
            failed = !cli.ok ? "halyard-cli" : !floor.ok ? "the floor" : "the prebuilt floor";
            walls.push_back(cli.wallMs);
            peaks.push_back(cli.peakRssMb);
            floors.push_back(floor.wallMs);
            prebuilt.push_back(lower.wallMs);
        }
        if (!ok) {
            std::printf("params=%zu format=%s failed: %s\n", count, format, failed);
            continue;
        }
        const double wall = Median(walls), floor = Median(floors);
        std::printf(
            "params=%zu format=%s wall_ms=%.0f peak_rss_mb=%.1f floor_wall_ms=%.0f "
            "ratio=%.2f prebuilt_floor_ms=%.0f\n",
            count, format, wall, Median(peaks), floor, floor > 0 ? wall / floor : 0.0,
            Median(prebuilt));
        std::fflush(stdout);
    }
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0) return RunMeasured(argv[2], argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "--sink-session") == 0) {
        return bench::RunSessionSink(static_cast<std::uint16_t>(std::atoi(argv[2])),
                                     static_cast<std::uint16_t>(std::atoi(argv[3])));
    }
    if (argc == 2 && std::strcmp(argv[1], "--sink") == 0) return RunSink();
    const auto folder = std::filesystem::temp_directory_path() /
                        ("halyard-bench-cli-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
    if (counts.empty()) counts = {10000, 100000};
    for (const std::size_t count : counts) MeasureCount(count);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
