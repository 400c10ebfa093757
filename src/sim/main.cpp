// halyard-cpe-sim: a simulated TR-069 gateway for tests and demonstrations.
#include <csignal>
#include <iostream>

#include "sim/CpeSimulator.h"
#include "sim/SimCommandLine.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = halyard::ParseSimCommandLine(argc, argv, &exitCode, std::cout, std::cerr);
    if (!options) return exitCode;

    // Block the stop signals before any thread starts so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    halyard::CpeSimulator simulator(std::move(*options));
    std::string error;
    if (!simulator.start(&error)) {
        std::cerr << "halyard-cpe-sim: " << error << std::endl;
        return 1;
    }
    std::cout << "listening " << simulator.listenAddress() << ":"
              << simulator.connectionRequestPort() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    simulator.stop();
    return 0;
}
