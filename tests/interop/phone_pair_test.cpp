// Two headless phones that both list only G.729 in their codec settings talk G.729 (baresip has
// none), and each hears what the other played.
#include "headless/headless_process.h"
#include "interop_support.h"
#include "media/audio_analysis.h"
#include "media/wav_io.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(PhonePair, TalkG729) {
    peers::TempDir folder;
    interop::SpeechPair speech(folder);
    ASSERT_TRUE(speech.written);
    const std::string heardA = (folder.path() / "heard_a.wav").string();
    const std::string heardB = (folder.path() / "heard_b.wav").string();
    const std::string onlyG729 = "[Codec]\nCodec#0=G729\nCodec#1=\nCodec#2=\nCodec#3=\n";

    HeadlessProcess b(interop::phoneSetup(
        {"--audio", "file:" + speech.secondPath + "," + heardB, "--auto-answer"}, onlyG729));
    HeadlessProcess a(interop::phoneSetup({"--audio", "file:" + speech.firstPath + "," + heardA}, onlyG729));
    ASSERT_TRUE(a.ready() && b.ready()) << a.errors() << b.errors();

    a.command("dial " + b.uri());
    ASSERT_TRUE(a.waitFor("call connected")) << a.output() << "\n--- b ---\n" << b.output();
    ASSERT_TRUE(b.waitFor("call connected")) << b.output();
    EXPECT_TRUE(a.waitFor("Select G.729 codec", 1s)) << a.output();
    EXPECT_TRUE(b.waitFor("Select G.729 codec", 1s)) << b.output();
    std::this_thread::sleep_for(8s);
    b.command("hangup");
    EXPECT_TRUE(a.waitFor("call disconnected")) << a.output();
    EXPECT_TRUE(b.waitFor("call disconnected")) << b.output();
    EXPECT_EQ(a.quit(), 0);
    EXPECT_EQ(b.quit(), 0);

    std::vector<int16_t> recordedA = testWavRead(heardA);
    std::vector<int16_t> recordedB = testWavRead(heardB);
    ASSERT_GT(recordedA.size(), 8000u * 5);
    ASSERT_GT(recordedB.size(), 8000u * 5);
    // G.729 keeps the shape of speech, not its samples: 0.78-0.83 on this signal over a perfect line,
    // 0.4-0.6 with a heavily loaded machine's dropouts; the other side's signal (or silence) gives 0.1 or
    // less.
    EXPECT_GT(audioMaxCorrelation(speech.second, recordedA), 0.35) << "A heard B";
    EXPECT_GT(audioMaxCorrelation(speech.first, recordedB), 0.35) << "B heard A";
}

} // namespace
