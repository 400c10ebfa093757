// The overall budget the listener's request bodies share.
#include <gtest/gtest.h>

#include "session/BodyBudget.h"

namespace halyard {
namespace {

TEST(BodyBudget, ChargesWithinItsLimitAndRemembersThePeak) {
    BodyBudget budget(100, 4);
    EXPECT_TRUE(budget.charge(60));
    EXPECT_FALSE(budget.charge(41));  // refused whole: nothing taken
    EXPECT_EQ(budget.held(), 60u);
    EXPECT_TRUE(budget.charge(40));
    EXPECT_FALSE(budget.charge(1));
    budget.refund(70);
    EXPECT_EQ(budget.held(), 30u);
    EXPECT_EQ(budget.peak(), 100u);
    budget.setLimit(20);  // held beyond a lowered limit leaves nothing to charge
    EXPECT_FALSE(budget.charge(1));
    EXPECT_TRUE(budget.charge(0));
}

TEST(BodyBudget, RoomIsBoundedApartFromTheBytes) {
    BodyBudget budget(100, 4);
    EXPECT_TRUE(budget.roomFits(400));
    EXPECT_FALSE(budget.roomFits(401));
    budget.takeRoom(300);
    EXPECT_TRUE(budget.roomFits(100));
    EXPECT_FALSE(budget.roomFits(101));
    EXPECT_TRUE(budget.charge(100));  // room does not use up the bytes
    budget.returnRoom(300);
    EXPECT_EQ(budget.roomHeld(), 0u);
    EXPECT_TRUE(budget.roomFits(400));
}

}  // namespace
}  // namespace halyard
