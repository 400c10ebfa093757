// The ACS's own authentication: Digest (MD5, qop=auth) and Basic, and a run that ends once a
// device with a wrong password has given up.
#include <gnutls/crypto.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "../support/ListenerHarness.h"
#include "../support/ScriptedDevice.h"
#include "../support/WaitFor.h"
#include "session/AcsAuthentication.h"

namespace halyard::test {
namespace {

using Clock = AcsAuthentication::Clock;

std::string Md5(const std::string& text) {
    std::array<unsigned char, 16> digest{};
    gnutls_hash_fast(GNUTLS_DIG_MD5, text.data(), text.size(), digest.data());
    std::string hex;
    for (unsigned char byte : digest) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

// A parameter of a challenge: the text after `name="` up to the next quote.
std::string ChallengeValue(const HttpReply& reply, const std::string& name) {
    const std::string& header = reply.headers.at(0).second;
    const auto at = header.find(name + "=\"");
    if (at == std::string::npos) return {};
    const auto begin = at + name.size() + 2;
    return header.substr(begin, header.find('"', begin) - begin);
}

struct DigestAnswer {
    std::string username = "acs";
    std::string password = "s3cret";
    std::string realm = "Halyard";
    std::string uri = "/acs";
    std::string nc = "00000001";
    std::string qop = "auth";
    std::string nonce;
    std::string opaque;
};

// The Authorization header a device computes for `a` (RFC 7616, MD5, qop=auth).
std::string DigestHeader(const DigestAnswer& a) {
    const std::string cnonce = "0a4f113b";
    const std::string ha1 = Md5(a.username + ":" + a.realm + ":" + a.password);
    const std::string ha2 = Md5("POST:" + a.uri);
    const std::string response =
        Md5(ha1 + ":" + a.nonce + ":" + a.nc + ":" + cnonce + ":" + a.qop + ":" + ha2);
    return "Digest username=\"" + a.username + "\", realm=\"" + a.realm + "\", nonce=\"" + a.nonce +
           "\", uri=\"" + a.uri + "\", algorithm=MD5, qop=" + a.qop + ", nc=" + a.nc +
           ", cnonce=\"" + cnonce + "\", response=\"" + response + "\", opaque=\"" + a.opaque +
           "\"";
}

HttpRequest Post(std::string authorization) {
    HttpRequest request;
    request.method = "POST";
    request.path = "/acs";
    request.remoteAddress = "192.0.2.7";
    request.authorization = std::move(authorization);
    request.hasAuthorization = true;
    return request;
}

TEST(AcsAuthentication, ChallengesAskForTheConfiguredScheme) {
    const auto now = Clock::now();
    AcsAuthentication basic(AcsAuthScheme::Basic, "acs", "pw");
    const HttpReply basicChallenge = basic.challenge(now);
    EXPECT_EQ(basicChallenge.status, 401);
    EXPECT_EQ(basicChallenge.headers, (std::vector<std::pair<std::string, std::string>>{
                                          {"WWW-Authenticate", "Basic realm=\"Halyard\""}}));

    AcsAuthentication digest(AcsAuthScheme::Digest, "acs", "pw");
    const HttpReply first = digest.challenge(now);
    const HttpReply second = digest.challenge(now, true);
    const std::string& header = first.headers.at(0).second;
    EXPECT_EQ(first.status, 401);
    EXPECT_EQ(first.headers.at(0).first, "WWW-Authenticate");
    EXPECT_EQ(header.rfind("Digest realm=\"Halyard\", qop=\"auth\", nonce=\"", 0), 0u) << header;
    EXPECT_NE(header.find(", algorithm=MD5"), std::string::npos) << header;
    EXPECT_EQ(header.find("stale"), std::string::npos);
    EXPECT_NE(second.headers.at(0).second.find(", stale=true"), std::string::npos);
    EXPECT_EQ(ChallengeValue(first, "nonce").size(), 32u);
    EXPECT_NE(ChallengeValue(first, "nonce"), ChallengeValue(second, "nonce"));
    EXPECT_EQ(ChallengeValue(first, "opaque"), ChallengeValue(second, "opaque"));
    // Another run draws other nonces: none of an earlier run is taken.
    AcsAuthentication later(AcsAuthScheme::Digest, "acs", "pw");
    EXPECT_NE(ChallengeValue(later.challenge(now), "nonce"), ChallengeValue(first, "nonce"));
}

TEST(AcsAuthentication, DigestVerdicts) {
    struct Case {
        const char* what;
        void (*change)(DigestAnswer&);
        bool accepted;
        bool wrongCredentials;
        bool stale;
    };
    const Case cases[] = {
        {"the right answer", [](DigestAnswer&) {}, true, false, false},
        {"user name in other letter case", [](DigestAnswer& a) { a.username = "ACS"; }, true, false,
         false},
        {"wrong password", [](DigestAnswer& a) { a.password = "guess"; }, false, true, false},
        {"wrong user", [](DigestAnswer& a) { a.username = "other"; }, false, true, false},
        {"other realm", [](DigestAnswer& a) { a.realm = "Other"; }, false, true, false},
        {"qop other than auth", [](DigestAnswer& a) { a.qop = "auth-int"; }, false, true, false},
        {"uri of another path", [](DigestAnswer& a) { a.uri = "/other"; }, false, true, false},
        {"other opaque", [](DigestAnswer& a) { a.opaque = "00"; }, false, true, false},
        {"bad nonce count", [](DigestAnswer& a) { a.nc = "1"; }, false, true, false},
        {"nonce of no challenge", [](DigestAnswer& a) { a.nonce = std::string(32, 'a'); }, false,
         false, true},
    };
    const auto now = Clock::now();
    for (const Case& c : cases) {
        AcsAuthentication auth(AcsAuthScheme::Digest, "acs", "s3cret");
        const HttpReply challenge = auth.challenge(now);
        DigestAnswer answer;
        answer.nonce = ChallengeValue(challenge, "nonce");
        answer.opaque = ChallengeValue(challenge, "opaque");
        c.change(answer);
        const auto verdict = auth.check(Post(DigestHeader(answer)), now);
        EXPECT_EQ(verdict.accepted, c.accepted) << c.what;
        EXPECT_EQ(verdict.wrongCredentials, c.wrongCredentials) << c.what;
        EXPECT_EQ(verdict.stale, c.stale) << c.what;
        EXPECT_EQ(verdict.fault, c.wrongCredentials ? "Fault: Authorization failed." : "")
            << c.what;
    }
}

// A nonce serves each count once, rising, and only for a while: a captured answer
// cannot be sent again.
TEST(AcsAuthentication, DigestNoncesAreNotReplayedAndExpire) {
    const auto now = Clock::now();
    AcsAuthentication auth(AcsAuthScheme::Digest, "acs", "s3cret");
    const HttpReply challenge = auth.challenge(now);
    DigestAnswer answer;
    answer.nonce = ChallengeValue(challenge, "nonce");
    answer.opaque = ChallengeValue(challenge, "opaque");
    const HttpRequest first = Post(DigestHeader(answer));
    EXPECT_TRUE(auth.check(first, now).accepted);
    EXPECT_TRUE(auth.check(first, now).stale) << "the same count again";
    answer.nc = "00000002";
    EXPECT_TRUE(auth.check(Post(DigestHeader(answer)), now).accepted);
    answer.nc = "00000003";
    const auto late = now + AcsAuthentication::kNonceLifetime + std::chrono::seconds(1);
    EXPECT_TRUE(auth.check(Post(DigestHeader(answer)), late).stale);
}

TEST(AcsAuthentication, HeadersOfTheOtherSchemeAreRefused) {
    const auto now = Clock::now();
    AcsAuthentication digest(AcsAuthScheme::Digest, "acs", "pw");
    EXPECT_EQ(digest.check(Post(BasicAuthorization("acs:pw")), now).fault,
              "Fault: Authorization header does not start with type 'digest'!");
    EXPECT_FALSE(digest.check(Post("Digest username=\"acs"), now).accepted);
    EXPECT_EQ(digest.check(Post(""), now).fault, "Fault: Authorization header too short.");
    AcsAuthentication basic(AcsAuthScheme::Basic, "acs", "pw");
    EXPECT_TRUE(basic.check(Post(BasicAuthorization("ACS:pw")), now).accepted);
    EXPECT_EQ(basic.check(Post("Digest username=\"acs\""), now).fault,
              "Fault: Authorization header does not start with type 'basic'!");
}

TEST(AcsAuthentication, StoredSettingAndAddresses) {
    EXPECT_EQ(ParseAcsAuthentication(""), AcsAuthScheme::Basic) << "stored before the setting";
    EXPECT_EQ(ParseAcsAuthentication("basic"), AcsAuthScheme::Basic);
    EXPECT_EQ(ParseAcsAuthentication("Digest"), AcsAuthScheme::Digest);
    EXPECT_EQ(ParseAcsAuthentication("md5"), std::nullopt);
    EXPECT_EQ(LiteralAddress("192.0.2.1"), "192.0.2.1");
    EXPECT_EQ(LiteralAddress("[2001:DB8::1]"), "2001:db8::1");
    EXPECT_EQ(LiteralAddress("::ffff:192.0.2.1"), "192.0.2.1");
    EXPECT_EQ(LiteralAddress("cpe.example"), "");
}

const std::string kInform =
    CpeEnvelope("1",
                "<cwmp:Inform><Event><EventStruct><EventCode>6 CONNECTION REQUEST</EventCode>"
                "</EventStruct></Event></cwmp:Inform>");

// A device that answers only a Digest challenge, as libcurl computes it, reads as before.
TEST(AcsAuthenticationRun, DigestDeviceCompletesItsSession) {
    ListenerHarness harness;
    harness.setAcsDigest(true);
    harness.start(OperationRequest{}, "acs", "s3cret");
    ScriptedDevice device(harness.url());
    device.setDigestCredentials("acs", "s3cret");
    const WireReply reply = device.post(kInform);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("InformResponse"), std::string::npos);
    EXPECT_EQ(device.post("").status, 204);
    ASSERT_TRUE(harness.waitFinished());
    const auto log = harness.operationLogMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "\tAuthentication completed successfully"), 1);
    EXPECT_TRUE(harness.observer().messages().empty());
}

// The bound: a device with a wrong password, refused, ends the run well within
// 15 seconds, whether it gives up (closes and stays away) or keeps trying.
TEST(AcsAuthenticationRun, WrongPasswordEndsTheRunOnceTheDeviceGivesUp) {
    ListenerHarness harness;
    harness.setAcsDigest(true);
    harness.setDeviceAddress("127.0.0.1");
    harness.start(OperationRequest{}, "acs", "s3cret");
    {
        ScriptedDevice device(harness.url());
        device.setDigestCredentials("acs", "wrong");
        EXPECT_EQ(device.post(kInform).status, 401);
    }  // the device closes its connection and does not come back
    ASSERT_TRUE(WaitFor([&] { return harness.finished(); }, std::chrono::seconds(15)));
    EXPECT_EQ(harness.observer().messages(),
              std::vector<std::string>{"Fault: Authorization failed."});
}

TEST(AcsAuthenticationRun, ThirdRefusalEndsTheRun) {
    ListenerHarness harness;
    harness.setDeviceAddress("127.0.0.1");
    harness.start(OperationRequest{}, "acs", "s3cret");
    ScriptedDevice device(harness.url());
    device.setAuthorization(BasicAuthorization("acs:wrong"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(device.post(kInform).status, 401) << i;
    ASSERT_TRUE(harness.waitFinished());
    EXPECT_EQ(harness.observer().messages(),
              std::vector<std::string>{"Fault: Authorization failed."});
}

// Another host's wrong guesses end nothing: the device still gets in.
TEST(AcsAuthenticationRun, AnotherHostsRefusalsEndNothing) {
    ListenerHarness harness;
    harness.setDeviceAddress("192.0.2.50");
    harness.start(OperationRequest{}, "acs", "s3cret");
    ScriptedDevice guesser(harness.url());
    guesser.setAuthorization(BasicAuthorization("acs:wrong"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guesser.post(kInform).status, 401) << i;
    EXPECT_FALSE(harness.finished());
    ScriptedDevice device(harness.url());
    device.setAuthorization(BasicAuthorization("acs:s3cret"));
    EXPECT_EQ(device.post(kInform).status, 200);
    EXPECT_EQ(device.post("").status, 204);
    ASSERT_TRUE(harness.waitFinished());
    EXPECT_TRUE(harness.observer().messages().empty());
}

}  // namespace
}  // namespace halyard::test
