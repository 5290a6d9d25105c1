// Records of the user-agent library: managers, configurations, users, credentials, dialogs, messages.
#include "ua/ua_lib.h"
#include "ua/ua_mgr.h"

#include <gtest/gtest.h>

TEST(UaLib, InitWithoutCallbackRefusesButMakesTheManagerList) {
    EXPECT_EQ(uaLibInit(nullptr, SipTransportCfg{}), UA_LIB_NO_CALLBACK);
    UaMgr* mgr = uaMgrNew();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 1);
    EXPECT_EQ(uaMgrAddCmdSeq(mgr), 0);
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 2);
    EXPECT_EQ(uaLibClean(), 0); // frees the listed manager
}
