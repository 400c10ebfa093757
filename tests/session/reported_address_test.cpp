// The note shown when the device reports another connection request address.
#include <gtest/gtest.h>

#include "session/ReportedAddress.h"

namespace halyard {
namespace {

// The one profile is changed step by step below, so each check depends on what its fields hold at
// that point: all three set, then the path cleared, then the port cleared, then the port restored
// and the address cleared.
TEST(ReportedAddress, NoteWhenHostPortOrPathDiffer) {
    DeviceProfile profile;
    profile.CPEAddress = "192.0.2.7";
    profile.CPEPort = "7547";
    profile.CPEPath = "/cr";
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.7:7547/cr", profile), "");
    EXPECT_EQ(ReportedAddressNote("HTTP://192.0.2.7:7547/cr", profile), "");
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.7:7547/other", profile),
              "The device reports its connection request address as http://192.0.2.7:7547/other; "
              "the stored one is http://192.0.2.7:7547/cr.");
    EXPECT_EQ(ReportedAddressNote("", profile), "");
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile),
              "The device reports its connection request address as http://192.0.2.9:7547/cr; "
              "the stored one is http://192.0.2.7:7547/cr.");
    // A port that differs is enough for a note, and text that does not parse as a URL also gets
    // one.
    EXPECT_NE(ReportedAddressNote("http://192.0.2.7:30005/cr", profile), "");
    EXPECT_NE(ReportedAddressNote("not a url", profile), "");
    profile.CPEPath.clear();  // no path stored is "/" on the wire
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.7:7547", profile), "");
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.7:7547/", profile), "");
    // Even with no path stored, a reported path other than "/" still gets a note.
    EXPECT_NE(ReportedAddressNote("http://192.0.2.7:7547/e10adc39", profile), "");
    profile.CPEPort.clear();  // a device only listened for: nothing to compare
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile), "");
    profile.CPEPort = "7547";
    profile.CPEAddress.clear();  // looked up anew on every run: nothing to compare
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile), "");
}

// One row per check: the reported URL, the stored address and path, and whether a hint is
// expected.
struct PathHintCase {
    const char* reported;
    const char* cpeAddress;
    const char* cpePath;
    bool hint;
};

TEST(ReportedAddress, NotFoundHintWhenTheReportedPathDiffers) {
    // A hint is expected only when the reported path differs from the one the request would carry;
    // an empty report or an https address gives none.
    const PathHintCase cases[] = {
        {"http://192.0.2.7:7547/e10adc39", "192.0.2.7", "", true},
        {"http://192.0.2.7:7547/e10adc39", "192.0.2.7", "/other", true},
        {"http://192.0.2.7:7547/e10adc39", "192.0.2.7", "/e10adc39", false},
        // A path written into the address goes to the wire as well.
        {"http://192.0.2.7:7547/e10adc39", "192.0.2.7/e10adc39", "", false},
        {"http://192.0.2.7:7547", "192.0.2.7", "", false},
        {"http://192.0.2.7:7547/", "192.0.2.7", "/", false},
        {"", "192.0.2.7", "/cr", false},
        {"https://192.0.2.7:7547/e10adc39", "192.0.2.7", "", false},
    };
    for (const auto& c : cases) {
        DeviceProfile profile;
        profile.ReportedConnectionRequestURL = c.reported;
        profile.CPEAddress = c.cpeAddress;
        // The port matches every reported URL, so only the address and path decide the outcome.
        profile.CPEPort = "7547";
        profile.CPEPath = c.cpePath;
        EXPECT_EQ(!NotFoundPathHint(profile).empty(), c.hint) << c.reported << " " << c.cpePath;
    }
    // The first case's full text is checked once: with no path stored the request went to "/", and
    // the hint names the reported path and both ways to take it.
    DeviceProfile profile;
    profile.ReportedConnectionRequestURL = "http://192.0.2.7:7547/e10adc39";
    profile.CPEAddress = "192.0.2.7";
    profile.CPEPort = "7547";
    EXPECT_EQ(NotFoundPathHint(profile),
              "The device last reported its connection request address as "
              "http://192.0.2.7:7547/e10adc39, with the path /e10adc39; the request went to /. "
              "Take the reported address with halyard-cli device set NAME "
              "--cpe-address-from-last-inform, or enter the path in the CPE page's \"CPE Path\".");
}

}  // namespace
}  // namespace halyard
