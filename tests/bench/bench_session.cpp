// Cost of a whole browse on the ACS side: halyard-cpe-sim runs as a child
// process with N generated host parameters; this process reads the Hosts
// branch through OperationRun over loopback (connection request, Inform,
// GetParameterNames, GetParameterValues, close). Beside it, a bare pugixml
// load of the same two reply bodies, measured in the same run. Prints
// figures; checks nothing.
//
//   params=N wall_ms=W acs_cpu_ns_per_param=C bare_ns_per_param=Y ratio=R peak_rss_mb=M
//     warm_acs_cpu_ns_per_param=Cw bare_warm_ns_per_param=Yw ratio_warm=Rw
//
// acs_cpu is this process's CPU time (every thread: listener, HTTP daemon,
// connection request, logs), never the simulator's. Each run is a fork of its
// own that browses twice. The first browse is that of a fresh process (C,
// wall_ms, peak_rss_mb): every page it writes costs it a page fault, and it
// pays the one-time start of the libraries. The bare load measured the same
// way, in a fresh fork, is its yardstick (Y, ratio). The second browse (Cw)
// is that of a program that has browsed before; its yardstick is the bare
// load repeated in a process whose heap already holds what it needs (Yw,
// ratio_warm). On a machine where a page fault costs microseconds the two
// pairs differ several times over. Each figure is the least over several runs
// (HALYARD_BENCH_REPEATS, default 3); HALYARD_BENCH_DETAIL=1 adds each
// browse's user and system time and page faults on stderr.
// Usage: bench-session [N ...]   (default 10000 100000)

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"
#include "SimProcess.h"
#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/XmlQueries.h"
#include "results/ResultsTable.h"
#include "session/HeapTuning.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"

namespace {

using namespace halyard;

using bench::kHosts;
using bench::SpawnSimulator;

struct Figures {
    bool ok = false;
    std::size_t rows = 0;
    double wallMs = 0;
    double acsCpuNs = 0;      // the first browse of a fresh process
    double acsWarmCpuNs = 0;  // a second browse in the same process
    double bareNs = 0;
    double bareWarmNs = 0;
    double peakRssMb = 0;
};

class WaitingObserver : public SessionObserver {
  public:
    void setStatusLine(const std::string&) override {}
    void closeWaitDialog() override {}
    void showMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::optional<Credentials> askCredentials(const std::string&) override { return std::nullopt; }
    void runFinished() override {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    bool waitDone(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return done_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

double CpuNs(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e9 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e3;
}

double ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e9 + now.tv_nsec;
}

// One bare load of each body, in this thread's CPU time.
double LoadBothNs(const std::vector<std::string>& bodies) {
    const double start = ThreadCpuNs();
    for (const auto& body : bodies) {
        pugi::xml_document document;
        document.load_buffer(body.data(), body.size(), kReplyParseOptions, pugi::encoding_utf8);
    }
    return ThreadCpuNs() - start;
}

// The same in a fresh fork, where every page the load writes is new to it.
double LoadBothInForkNs(const std::vector<std::string>& bodies) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const double spent = LoadBothNs(bodies);
        ::_exit(::write(pipeFds[1], &spent, sizeof spent) == sizeof spent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    double spent = 0;
    if (::read(pipeFds[0], &spent, sizeof spent) != sizeof spent) spent = 0;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return spent;
}

// The simulator's two replies for the same model, built by the same code, and
// the best of three bare loads of both, each in a fresh fork and warm.
void MeasureBareLoads(std::size_t count, Figures& figures) {
    const std::vector<std::string> bodies = bench::HostsReplies(count);
    if (bodies.empty()) return;
    const auto best = [](auto measure) {
        double least = 0;
        for (int run = 0; run < 3; ++run) {
            const double spent = measure();
            if (run == 0 || spent < least) least = spent;
        }
        return least;
    };
    figures.bareNs = best([&] { return LoadBothInForkNs(bodies); });
    LoadBothNs(bodies);  // leaves the heap holding what a load needs
    figures.bareWarmNs = best([&] { return LoadBothNs(bodies); });
}

struct Browse {
    bool ok = false;
    std::size_t rows = 0;
    double wallMs = 0;
    double cpuNs = 0;
    double peakRssMb = 0;
};

// One browse of the Hosts branch into a fresh table, as an operator's read
// of that branch does.
Browse BrowseOnce(std::uint16_t acsPort, std::uint16_t crPort, SessionLogs& logs) {
    Browse browse;
    ResultsTable results;
    ParameterTypes types;
    DeviceProfile profile;
    profile.ACSPort = std::to_string(acsPort);
    profile.ACSPath = "/acs";
    profile.CPEAddress = "127.0.0.1";
    profile.CPEPort = std::to_string(crPort);
    profile.CPEUsername = "cpe";
    profile.CPEPassword = "secret";
    OperationEnvironment env{logs, results, types, [&](const std::string&) { return profile; },
                             nullptr};
    OperationRunOptions options;
    options.loopbackOnly = true;
    auto observer = std::make_shared<WaitingObserver>();

    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    {
        OperationRun run(env, options);
        OperationRequest request;
        request.caption = captions::kReadParameters;
        request.parameterPath = kHosts;
        run.start(request, "bench", observer);
        browse.ok =
            observer->waitDone(std::chrono::seconds(600)) && run.outcome() == RunOutcome::Completed;
    }
    browse.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    browse.rows = results.rowCount();
    browse.cpuNs = CpuNs(after) - CpuNs(before);
    browse.peakRssMb = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    if (std::getenv("HALYARD_BENCH_DETAIL")) {
        std::fprintf(stderr, "user_ms=%.0f sys_ms=%.0f minflt=%ld\n",
                     (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1e3 +
                         (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e3,
                     (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                         (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3,
                     after.ru_minflt - before.ru_minflt);
    }
    return browse;
}

// The first browse of a fresh process, then a second one in the same process;
// runs in a fork of its own.
Figures MeasureOnce(std::size_t count) {
    Figures figures;
    const std::uint16_t acsPort = test::FreeLoopbackPort();
    const std::uint16_t crPort = test::FreeLoopbackPort();
    const pid_t sim = SpawnSimulator(count, acsPort, crPort);
    if (sim < 0 || !test::WaitUntilAccepts(crPort, std::chrono::seconds(120))) {
        std::fprintf(stderr, "halyard-cpe-sim did not start (%s)\n",
                     bench::SiblingProgram("halyard-cpe-sim").c_str());
        if (sim > 0) ::kill(sim, SIGTERM);
        return figures;
    }
    const auto folder = std::filesystem::temp_directory_path() /
                        ("halyard-bench-session-" + std::to_string(::getpid()));
    {
        SessionLogs logs(folder);
        const Browse first = BrowseOnce(acsPort, crPort, logs);
        const Browse second = first.ok ? BrowseOnce(acsPort, crPort, logs) : Browse{};
        figures.ok = first.ok && second.ok && first.rows == second.rows;
        figures.rows = first.rows;
        figures.wallMs = first.wallMs;
        figures.acsCpuNs = first.cpuNs;
        figures.peakRssMb = first.peakRssMb;
        figures.acsWarmCpuNs = second.cpuNs;
    }
    std::filesystem::remove_all(folder);
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    MeasureBareLoads(count, figures);
    return figures;
}

Figures MeasureInFork(std::size_t count) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const Figures figures = MeasureOnce(count);
        const auto written = ::write(pipeFds[1], &figures, sizeof figures);
        ::_exit(written == sizeof figures ? 0 : 1);
    }
    ::close(pipeFds[1]);
    Figures figures;
    if (::read(pipeFds[0], &figures, sizeof figures) != sizeof figures) figures = {};
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    KeepHeapForLargeReplies();  // as the programs do at start
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {10000, 100000};
    const char* repeatsText = std::getenv("HALYARD_BENCH_REPEATS");
    const int repeats = std::max(1, repeatsText ? std::atoi(repeatsText) : 3);

    int failures = 0;
    for (std::size_t count : sizes) {
        Figures best;
        for (int run = 0; run < repeats; ++run) {
            const Figures figures = MeasureInFork(count);
            if (!figures.ok) continue;
            if (!best.ok) {
                best = figures;
                continue;
            }
            // Each figure is the least of its own over the runs.
            best.wallMs = std::min(best.wallMs, figures.wallMs);
            best.acsCpuNs = std::min(best.acsCpuNs, figures.acsCpuNs);
            best.acsWarmCpuNs = std::min(best.acsWarmCpuNs, figures.acsWarmCpuNs);
            best.bareNs = std::min(best.bareNs, figures.bareNs);
            best.bareWarmNs = std::min(best.bareWarmNs, figures.bareWarmNs);
            best.peakRssMb = std::min(best.peakRssMb, figures.peakRssMb);
        }
        if (!best.ok || best.rows == 0 || best.bareNs <= 0) {
            std::printf("params=%zu failed\n", count);
            ++failures;
            continue;
        }
        const double rows = static_cast<double>(best.rows);
        const double perParam = best.acsCpuNs / rows, barePerParam = best.bareNs / rows;
        const double warmPerParam = best.acsWarmCpuNs / rows;
        const double bareWarmPerParam = best.bareWarmNs / rows;
        std::printf(
            "params=%zu wall_ms=%.0f acs_cpu_ns_per_param=%.0f bare_ns_per_param=%.0f "
            "ratio=%.2f peak_rss_mb=%.1f warm_acs_cpu_ns_per_param=%.0f "
            "bare_warm_ns_per_param=%.0f ratio_warm=%.2f\n",
            count, best.wallMs, perParam, barePerParam, perParam / barePerParam, best.peakRssMb,
            warmPerParam, bareWarmPerParam, warmPerParam / bareWarmPerParam);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
