// The headless phone and baresip call each other directly, in G.711 u-law and a-law, each playing a
// WAV file as its microphone: what each side recorded matches what the other played.
#include "headless/headless_process.h"
#include "interop_support.h"
#include "media/audio_analysis.h"
#include "media/wav_io.h"
#include "peers/baresip.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Case {
    const char* name;
    const char* baresipCodec; // the only codec baresip offers and accepts
    const char* phoneSelects; // the phone's status line for it
    bool phoneCalls;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class BaresipCall : public ::testing::TestWithParam<Case> {};

TEST_P(BaresipCall, AudioFlowsBothWays) {
    const Case& c = GetParam();
    peers::TempDir folder;
    interop::SpeechPair speech(folder);
    ASSERT_TRUE(speech.written);
    const std::string heard = (folder.path() / "phone_heard.wav").string();

    peers::BaresipOptions options;
    options.codecs = {c.baresipCodec};
    options.source = speech.secondPath;
    options.lifetime = std::chrono::seconds(60);
    auto baresip = peers::Baresip::start(options);
    ASSERT_TRUE(baresip);
    HeadlessProcess phone(
        interop::phoneSetup({"--audio", "file:" + speech.firstPath + "," + heard, "--auto-answer"}));
    ASSERT_TRUE(phone.ready()) << phone.errors();
    auto baresipLog = [&] { return baresip->log(); };

    if (c.phoneCalls)
        phone.command("dial " + baresip->uri());
    else
        baresip->command("dial", phone.uri());
    ASSERT_TRUE(phone.waitFor("call connected")) << phone.output() << "\n--- baresip ---\n" << baresip->log();
    ASSERT_TRUE(interop::waitForText(baresipLog, "Call established")) << baresip->log();
    EXPECT_TRUE(phone.waitFor(c.phoneSelects, 1s)) << phone.output();

    // Eight seconds of talk, timed by the call the two keep up.
    std::this_thread::sleep_for(8s);
    if (c.phoneCalls)
        phone.command("hangup");
    else
        baresip->command("hangup");
    EXPECT_TRUE(phone.waitFor("call disconnected")) << phone.output();
    EXPECT_TRUE(baresip->peer().waitReady([&] { return interop::baresipCallsEnded(baresip->log()) > 0; }))
        << baresip->log();
    EXPECT_EQ(phone.quit(), 0);
    baresip->peer().stop(); // closes its recordings

    std::vector<int16_t> phoneHeard = testWavRead(heard);
    std::vector<int16_t> baresipHeard;
    for (const auto& file : baresip->recordings())
        if (file.string().find("-dec.wav") != std::string::npos) baresipHeard = testWavRead(file.string());
    ASSERT_GT(phoneHeard.size(), 8000u * 5);
    ASSERT_GT(baresipHeard.size(), 8000u * 5) << "baresip's recording of what it received";
    // G.711 over a clean line gives 0.99; a loaded machine's dropouts take it down to about 0.7; the
    // other side's signal (or silence) gives 0.1 or less.
    EXPECT_GT(audioMaxCorrelation(speech.second, phoneHeard), 0.6) << "the phone heard baresip";
    EXPECT_GT(audioMaxCorrelation(speech.first, baresipHeard), 0.6) << "baresip heard the phone";
}

INSTANTIATE_TEST_SUITE_P(
    G711, BaresipCall,
    ::testing::Values(Case{"PhoneCallsInULaw", "PCMU", "Select G.711 u-Law codec", true},
                      Case{"BaresipCallsInULaw", "PCMU", "Select G.711 u-Law codec", false},
                      Case{"PhoneCallsInALaw", "PCMA", "Select G.711 a-Law codec", true},
                      Case{"BaresipCallsInALaw", "PCMA", "Select G.711 a-Law codec", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
