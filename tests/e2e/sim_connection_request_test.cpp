// The simulated gateway's connection-request endpoint.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "SimFixture.h"

namespace halyard::test {
namespace {

using SimConnectionRequest = SimFixture;

// Each case starts a fresh simulator with one scheme and sends a GET offering a curl auth mask,
// where 0 sends no credentials; a 200 reply must be followed by exactly one Inform whose only
// event is the connection request, and a 401 must bring none.
TEST_F(SimConnectionRequest, CredentialsDecideBetweenSessionAndChallenge) {
    struct Case {
        CrAuth mode;
        unsigned long clientAuth;
        std::string password;
        long expectedStatus;
    };
    const std::vector<Case> cases = {
        {CrAuth::Digest, CURLAUTH_ANY, "secret", 200},
        {CrAuth::Digest, CURLAUTH_DIGEST, "secret", 200},
        {CrAuth::Digest, CURLAUTH_ANY, "wrong", 401},
        {CrAuth::Digest, CURLAUTH_BASIC, "secret", 401},  // Basic is not offered
        {CrAuth::Digest, 0, "", 401},
        {CrAuth::Basic, CURLAUTH_ANY, "secret", 200},
        {CrAuth::Basic, CURLAUTH_ANY, "wrong", 401},
        {CrAuth::Basic, 0, "", 401},
        {CrAuth::None, 0, "", 200},
    };
    for (const auto& c : cases) {
        auto options = baseOptions();
        options.crAuth = c.mode;
        startSim(options);
        // Counted per case, because the Informs of earlier cases are still held by acs_.
        std::size_t informsBefore = acs_.informs().size();
        long status = HttpGet(sim_->connectionRequestUrl(), "cpe", c.password, c.clientAuth);
        EXPECT_EQ(status, c.expectedStatus) << static_cast<int>(c.mode) << " " << c.password;
        if (status == 200) {
            ASSERT_TRUE(acs_.waitFor([&] { return acs_.informs().size() == informsBefore + 1; }));
            EXPECT_EQ(AllTextsOf(acs_.informs().back().body, "EventCode"),
                      std::vector<std::string>{"6 CONNECTION REQUEST"});
            // Waits for the session to end so that stopping the simulator does not cut it short.
            ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        }
        sim_->stop();
        // Checked after stop, so an Inform arriving late would also be caught.
        EXPECT_EQ(acs_.informs().size(), informsBefore + (status == 200 ? 1 : 0));
    }
}

TEST_F(SimConnectionRequest, OnlyTheConfiguredPathAnswers) {
    auto options = baseOptions();
    options.crPath = "/cr/abc";
    startSim(options);
    std::string base = "http://127.0.0.1:" + std::to_string(sim_->connectionRequestPort());
    // Only the configured path answers, so the root gives 404 even with valid credentials.
    EXPECT_EQ(HttpGet(base + "/", "cpe", "secret", CURLAUTH_ANY), 404);
    EXPECT_EQ(HttpGet(base + "/cr/abc", "cpe", "secret", CURLAUTH_ANY), 200);
    EXPECT_EQ(sim_->connectionRequestUrl(), base + "/cr/abc");
}

// Every method other than GET gets 405 and starts no session, so the ACS receives no post at all.
TEST_F(SimConnectionRequest, OnlyGetAsksForASession) {
    startSim();
    for (const char* method : {"POST", "HEAD", "PUT"}) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, sim_->connectionRequestUrl().c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        // A HEAD reply carries no body, so curl is told not to wait for one.
        curl_easy_setopt(curl, CURLOPT_NOBODY, std::string(method) == "HEAD" ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(curl, CURLOPT_USERNAME, "cpe");
        curl_easy_setopt(curl, CURLOPT_PASSWORD, "secret");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        long status = 0;
        // Asserted so that a transport error is not mistaken for an HTTP status.
        ASSERT_EQ(curl_easy_perform(curl), CURLE_OK) << method;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        EXPECT_EQ(status, 405) << method;
    }
    EXPECT_EQ(sim_->sessionsFinished(), 0u);
    EXPECT_TRUE(acs_.posts().empty());
}

// A 300 ms reply delay keeps the first session open, so an immediate second request gets 503; once
// the simulator is idle, a third request succeeds, and the ACS sees two Informs in total.
TEST_F(SimConnectionRequest, ARequestDuringASessionGets503) {
    auto options = baseOptions();
    options.slowReplyMs = 300;
    startSim(options);
    ASSERT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "secret", CURLAUTH_ANY), 200);
    EXPECT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "secret", CURLAUTH_ANY), 503);
    ASSERT_TRUE(sim_->waitForSessions(1, std::chrono::seconds(10)));
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "secret", CURLAUTH_ANY), 200);
    ASSERT_TRUE(sim_->waitForSessions(2, std::chrono::seconds(10)));
    EXPECT_EQ(acs_.informs().size(), 2u);
}

// The ACS sets the password as XML text in which the entity stands for a plain ampersand, so the
// new password is checked in its decoded form; a factory reset restores the original one.
TEST_F(SimConnectionRequest, CredentialsSetByTheAcsTakeEffectUntilAFactoryReset) {
    for (CrAuth mode : {CrAuth::Digest, CrAuth::Basic}) {
        auto options = baseOptions();
        options.crAuth = mode;
        startSim(options);
        runSession({SetRequest("InternetGatewayDevice.ManagementServer.ConnectionRequestPassword",
                               "xsd:string", "n3w&amp;pw")});
        EXPECT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "secret", CURLAUTH_ANY), 401);
        ASSERT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "n3w&pw", CURLAUTH_ANY), 200);
        // Two sessions: the one that set the password and the one just asked for with it.
        ASSERT_TRUE(sim_->waitForSessions(2, std::chrono::seconds(10)));
        runSession({AcsEnvelope("acs:FactoryReset", "<cwmp:FactoryReset />")}, 2);
        ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "n3w&pw", CURLAUTH_ANY), 401);
        EXPECT_EQ(HttpGet(sim_->connectionRequestUrl(), "cpe", "secret", CURLAUTH_ANY), 200);
        sim_->stop();
    }
}

// The model reports the simulator's live connection-request URL and the ACS URL it was started
// with.
TEST_F(SimConnectionRequest, ConnectionRequestUrlIsReportedInTheModel) {
    startSim();
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.ManagementServer.ConnectionRequestURL"),
              sim_->connectionRequestUrl());
    EXPECT_EQ(sim_->parameterValue("InternetGatewayDevice.ManagementServer.URL"), acs_.url());
}

}  // namespace
}  // namespace halyard::test
