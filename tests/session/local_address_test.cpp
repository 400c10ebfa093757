/*
 * Checks that FindLocalAddress returns either an empty string, which skips the test, or an IPv4
 * address that inet_pton accepts and that does not start with 127.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "session/LocalAddress.h"

namespace halyard {
namespace {

TEST(LocalAddress, EmptyOrANonLoopbackIPv4) {
    const std::string address = FindLocalAddress();
    if (address.empty()) GTEST_SKIP() << "no non-loopback IPv4 interface here";
    in_addr parsed{};
    ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

}  // namespace
}  // namespace halyard
