/*
 * Checks the request values the operation catalog builds and the local address lookup. Each test
 * calls a free function and compares the returned fields with fixed strings and flags, so no test
 * depends on another's state. Category reads, statistics views and the reset and reboot actions
 * are checked separately. The address test skips instead of failing when the lookup returns an
 * empty string.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "app/LocalAddress.h"
#include "app/OperationCatalog.h"

namespace halyard {
namespace {

TEST(OperationCatalog, CategoryReadAddsExactlyOneDot) {
    // ParameterReadRequest appends one dot to the stored path, so "…DeviceInfo" is read as
    // "…DeviceInfo.". The next check shows it never looks for a dot that is already there.
    const auto plain = ParameterReadRequest("InternetGatewayDevice.DeviceInfo");
    EXPECT_EQ(plain.caption, "Wait while retrieving CPE Parameters...");
    EXPECT_EQ(plain.parameterPath, "InternetGatewayDevice.DeviceInfo.");
    // A stored path that already ends with a dot is read with two.
    EXPECT_EQ(ParameterReadRequest("InternetGatewayDevice.").parameterPath,
              "InternetGatewayDevice..");
}

TEST(OperationCatalog, DefaultCategoriesInOrderWithoutTrailingDots) {
    const auto& categories = DefaultCategories();
    ASSERT_EQ(categories.size(), 12u);
    EXPECT_EQ(categories.front().name, "Device Info");
    EXPECT_EQ(categories.back().name, "WAN Device");
    for (const auto& category : categories) {
        // rfind(prefix, 0) only tries position 0, so it returns 0 exactly when the path starts
        // with the prefix. Having no trailing dot keeps paths valid for ParameterReadRequest,
        // which adds its own.
        EXPECT_EQ(category.path.rfind("InternetGatewayDevice.", 0), 0u) << category.name;
        EXPECT_NE(category.path.back(), '.') << category.name;
    }
}

TEST(OperationCatalog, StatisticsViewsAreFoundByExactName) {
    ASSERT_EQ(StatisticsViews().size(), 5u);
    ASSERT_NE(FindStatisticsView("WAN Statistics"), nullptr);
    // The lookup is case-sensitive and returns nullptr for an unknown name. The dereference on the
    // next line is only reached because the non-null assert above passed.
    EXPECT_EQ(FindStatisticsView("wan statistics"), nullptr);
    EXPECT_EQ(FindStatisticsView("Ping Statistics"), nullptr);
    const auto request = StatisticsRequest(*FindStatisticsView("WAN Statistics"));
    EXPECT_EQ(request.caption, "Wait while collecting CPE statistics...");
    EXPECT_EQ(request.parameterPath, "InternetGatewayDevice.WANDevice.1.WANCommonInterfaceConfig.");
    // The filter is a list of name fragments separated by "|", and each fragment starts with a
    // dot.
    EXPECT_EQ(request.resultFilter, ".WANAccess|.LAYER|.Physical|.Total");
}

TEST(OperationCatalog, ActionsCarryOnlyTheirFlag) {
    const auto reset = FactoryResetRequest();
    EXPECT_EQ(reset.factoryReset, 1);
    EXPECT_EQ(reset.reboot, 0);
    EXPECT_TRUE(reset.parameterPath.empty());
    const auto reboot = RebootRequest();
    EXPECT_EQ(reboot.reboot, 1);
    EXPECT_EQ(reboot.factoryReset, 0);
    EXPECT_EQ(reboot.caption, "Wait while performing CPE reboot...");
}

TEST(LocalAddress, EmptyOrANonLoopbackIPv4) {
    const std::string address = FindLocalAddress();
    if (address.empty()) GTEST_SKIP() << "no non-loopback IPv4 interface here";
    in_addr parsed{};
    ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    // inet_pton returns 1 only for a well-formed dotted IPv4 string. The rfind check then rules
    // out any 127.x.y.z address.
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

}  // namespace
}  // namespace halyard
