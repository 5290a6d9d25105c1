// The application object without a window: start, the phone's parts started for a front end, the
// exit sequence, the settings under the company key and the status-line sink.
#include "app/phone_app.h"
#include "peers/peer_helper.h"
#include "recorders.h"
#include "temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const std::string kSoundFolder = DORVEX_SOUND_FOLDER;

class PhoneAppTest : public ::testing::Test {
  protected:
    // A settings file that puts the phone on 127.0.0.1 and a free port.
    void SetUp() override {
        IniProfileStore store(settingsPath);
        store.WriteString("Local_Settings", "Local_IP", "127.0.0.1");
        store.WriteInt("Local_Settings", "Local_Port", peers::freePort());
        store.WriteString("User_Info", "Display_Name", "Before");
    }

    std::unique_ptr<PhoneApp> NewApp() {
        PhoneAppOptions options;
        options.settingsPath = settingsPath;
        options.soundDir = kSoundFolder;
        options.statusSink = [this](const char* text) { lines.Add(text); };
        auto app = std::make_unique<PhoneApp>(std::move(options));
        app->Calls()->SetTraceOutput(CX_LOG_FILE, folder / "trace.txt");
        return app;
    }

    TempFolder folder;
    const std::string settingsPath = folder / "dorvex.ini";
    PostedLog<std::string> lines;
    RecordingWindow window;
    RecordingMessageBoxes boxes;
};

TEST_F(PhoneAppTest, StartsThePhoneAndExitSavesThenStops) {
    auto app = NewApp();
    ASSERT_EQ(app->Start(), 0);
    EXPECT_FALSE(app->HostName().empty());
    EXPECT_FALSE(app->LocalIp().empty());

    ASSERT_EQ(app->StartPhone(window, boxes), 0);
    EXPECT_TRUE(lines.WaitFor("[MediaManager] RTP initialize successful."));
    EXPECT_TRUE(lines.WaitFor("[CallManager] Call Manager reset"));
    EXPECT_TRUE(app->Calls()->Running());
    EXPECT_EQ(app->Settings().Local_IP, "127.0.0.1");
    EXPECT_EQ(app->Settings().Display_Name, "Before");
    // The host name found at start is the user's local host.
    EXPECT_EQ(app->Settings().Local_Host, app->HostName());

    app->Settings().Display_Name = "After";
    app->Exit();
    EXPECT_EQ(app->Calls(), nullptr);
    EXPECT_EQ(app->Media(), nullptr);
    // The release at stop reached the window; the settings were saved.
    EXPECT_EQ(window.events.Items(), std::vector<CallEvent>{CM_NOTIFY_RELEASED});
    EXPECT_NE(readWholeFile(settingsPath).find("After"), std::string::npos);
    // The sink is gone: later lines reach nobody.
    const size_t count = lines.Items().size();
    DebugPrint("after exit");
    EXPECT_EQ(lines.Items().size(), count);
    app->Exit(); // runs once
}

TEST_F(PhoneAppTest, AFrontEndMayChangeLoadedSettingsBeforeThePhoneStarts) {
    auto app = NewApp();
    ASSERT_EQ(app->Start(), 0);
    app->LoadSettings();
    const int port = peers::freePort();
    app->Settings().Local_Port = port;
    ASSERT_EQ(app->StartPhone(window, boxes), 0);
    // The user agent listens on the port given.
    EXPECT_TRUE(peers::udpPortBound(port));
    EXPECT_EQ(app->Settings().Local_Port, port);
}

TEST_F(PhoneAppTest, ExitWithoutLoadedSettingsLeavesTheFileAlone) {
    const std::string before = readWholeFile(settingsPath);
    {
        auto app = NewApp();
        ASSERT_EQ(app->Start(), 0);
    }
    EXPECT_EQ(readWholeFile(settingsPath), before);
}

TEST_F(PhoneAppTest, SettingsLiveUnderTheCompanyKey) {
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1), 0);
    PhoneAppOptions options;
    options.statusSink = [this](const char* text) { lines.Add(text); };
    PhoneApp app(std::move(options));
    EXPECT_EQ(app.SettingsPath(), folder / "KIV, VELT/dorvex.ini");
}

} // namespace
