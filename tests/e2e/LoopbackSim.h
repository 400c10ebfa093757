#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/CpeSimulator.h"

namespace halyard::test {

// A simulated gateway that reports to acsUrl and takes connection requests on
// a loopback port of the system's choosing, with the credentials cpe/secret.
inline SimOptions LoopbackSimOptions(std::string acsUrl) {
    SimOptions options;
    options.acsUrl = std::move(acsUrl);
    options.listenPort = 0;
    options.crUsername = "cpe";
    options.crPassword = "secret";
    return options;
}

// Starts a simulator into `sim`; a failed start fails the test with the reason.
inline void StartSim(std::unique_ptr<CpeSimulator>& sim, SimOptions options) {
    sim = std::make_unique<CpeSimulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
}

}  // namespace halyard::test
