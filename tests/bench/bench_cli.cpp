// The whole path as an operator runs it: halyard-cli reads the Hosts branch
// of halyard-cpe-sim with N generated parameters and writes it as csv or json
// (to /dev/null), a fresh process each time. Its yardstick, measured in the
// same run: a small program of this build (this one, started with --sink)
// that receives the simulator's same two reply bodies over loopback HTTP with
// libmicrohttpd and discards them. Prints figures; checks nothing.
//
//   params=N format=F wall_ms=W peak_rss_mb=M floor_wall_ms=X ratio=R
//
// wall_ms runs from halyard-cli's start to its exit (connection request,
// session, output); floor_wall_ms from the sink's start until it has taken
// both bodies and exited. Each is the median of HALYARD_BENCH_REPEATS runs
// (default 3); peak_rss_mb is halyard-cli's largest resident size.
// Before them, per N: sim_answer_ms, the simulator's own time to build its two
// replies, once, in this process. halyard-cli's run waits for it; the floor,
// sent replies built in advance, does not.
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
#include "SimProcess.h"

namespace {

using namespace halyard;

struct ProcessRun {
    bool ok = false;
    double wallMs = 0;
    double peakRssMb = 0;
};

// Waits for `pid`, timing it from `start`.
ProcessRun Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
    ProcessRun run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// halyard-cli's progress line would only mix with the figures.
ProcessRun RunQuiet(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = bench::SpawnQuiet(args, true);
    if (pid < 0) return {};
    return Finish(pid, start);
}

// --sink PORT: takes POSTs on loopback, discards their bodies, and exits
// after the second one has come whole.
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

int RunSink(std::uint16_t port) {
    std::atomic<int> bodies{0};
    MHD_Daemon* daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, port, nullptr, nullptr,
                                          &SinkRequest, &bodies, MHD_OPTION_END);
    if (!daemon) return 1;
    while (bodies.load() < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
    MHD_stop_daemon(daemon);
    return 0;
}

// The floor: the sink started, both bodies sent to it, the sink gone.
ProcessRun MeasureFloor(const std::vector<std::string>& bodies) {
    const std::uint16_t port = test::FreeLoopbackPort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t sink = bench::SpawnQuiet(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--sink", std::to_string(port)});
    if (sink < 0 || !test::WaitUntilAccepts(port, std::chrono::seconds(30))) {
        if (sink > 0) ::kill(sink, SIGTERM);
        return {};
    }
    for (const std::string& body : bodies) {
        test::RawClient client("127.0.0.1", port, 60000);
        client.send("POST /acs HTTP/1.1\r\nHost: acs\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n");
        client.send(body);
        client.readStatus();
    }
    return Finish(sink, start);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Repeats() {
    const char* text = std::getenv("HALYARD_BENCH_REPEATS");
    const int repeats = text ? std::atoi(text) : 3;
    return repeats > 0 ? repeats : 3;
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
    // Not a part of the floor, but of every halyard-cli run: the device
    // builds each reply while halyard-cli waits for it.
    std::printf("params=%zu sim_answer_ms=%.0f (inside wall_ms, not in floor_wall_ms)\n", count,
                answerMs);
    for (const char* format : {"csv", "json"}) {
        std::vector<double> walls, peaks, floors;
        bool ok = true;
        for (int run = 0; run < Repeats() && ok; ++run) {
            const ProcessRun cli = RunQuiet({bench::SiblingProgram("halyard-cli"), "get", "Gateway",
                                             bench::kHosts, "--format", format, "--loopback-only"});
            const ProcessRun floor = MeasureFloor(bodies);
            ok = cli.ok && floor.ok;
            walls.push_back(cli.wallMs);
            peaks.push_back(cli.peakRssMb);
            floors.push_back(floor.wallMs);
        }
        if (!ok) {
            std::printf("params=%zu format=%s failed\n", count, format);
            continue;
        }
        const double wall = Median(walls), floor = Median(floors);
        std::printf(
            "params=%zu format=%s wall_ms=%.0f peak_rss_mb=%.1f floor_wall_ms=%.0f "
            "ratio=%.2f\n",
            count, format, wall, Median(peaks), floor, floor > 0 ? wall / floor : 0.0);
        std::fflush(stdout);
    }
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sink") == 0) {
        return RunSink(static_cast<std::uint16_t>(std::atoi(argv[2])));
    }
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
