// The note shown when the device reports another connection request address.
#include <gtest/gtest.h>

#include "session/ReportedAddress.h"

namespace halyard {
namespace {

TEST(ReportedAddress, NoteOnlyWhenHostOrPortDiffer) {
    DeviceProfile profile;
    profile.CPEAddress = "192.0.2.7";
    profile.CPEPort = "7547";
    profile.CPEPath = "/cr";
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.7:7547/other", profile), "");
    EXPECT_EQ(ReportedAddressNote("", profile), "");
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile),
              "The device reports its connection request address as http://192.0.2.9:7547/cr; "
              "the stored one is http://192.0.2.7:7547/cr.");
    EXPECT_NE(ReportedAddressNote("http://192.0.2.7:30005/cr", profile), "");
    EXPECT_NE(ReportedAddressNote("not a url", profile), "");
    profile.CPEPort.clear();  // a device only listened for: nothing to compare
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile), "");
    profile.CPEPort = "7547";
    profile.CPEAddress.clear();  // looked up anew on every run: nothing to compare
    EXPECT_EQ(ReportedAddressNote("http://192.0.2.9:7547/cr", profile), "");
}

}  // namespace
}  // namespace halyard
