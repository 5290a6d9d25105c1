/*
 * Exercises parseHeadlessOptions on argument vectors: the defaults, every option in its "--name
 * value" and "--name=value" forms, the --audio file syntax, a bare --auto-answer, and refusals
 * whose reason holds a given phrase. The parse helper expects success and returns the options, so
 * the good-input tests read fields straight off its result.
 */
#include "app/headless/headless_options.h"

#include <gtest/gtest.h>

namespace {

// A refusal is recorded as a non-fatal failure with its error, and the options are still returned,
// possibly only partly filled.
HeadlessOptions parse(std::vector<std::string> args) {
    HeadlessOptions options;
    std::string error;
    EXPECT_TRUE(parseHeadlessOptions(args, options, error)) << error;
    return options;
}

TEST(HeadlessOptions, DefaultsWithoutArguments) {
    HeadlessOptions o = parse({});
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.audio, AudioChoice::Default);
    EXPECT_EQ(o.autoAnswerSeconds, -1);
    EXPECT_EQ(o.port, -1);
    EXPECT_FALSE(o.stay);
}

// The two spellings are interleaved: --config, --local-ip and --sound-dir take the next argument,
// while the others carry their value after '='.
TEST(HeadlessOptions, EveryOptionInBothSpellings) {
    HeadlessOptions o = parse({"--headless", "--config", "/tmp/a.ini", "--audio=file:in.wav,out.wav",
                               "--auto-answer=3", "--local-ip", "127.0.0.1", "--port=5072",
                               "--sound-dir", "snd", "--log=trace.txt", "--stay"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.configPath, "/tmp/a.ini");
    EXPECT_EQ(o.audio, AudioChoice::File);
    EXPECT_EQ(o.audioIn, "in.wav");
    EXPECT_EQ(o.audioOut, "out.wav");
    EXPECT_EQ(o.autoAnswerSeconds, 3);
    EXPECT_EQ(o.localIp, "127.0.0.1");
    EXPECT_EQ(o.port, 5072);
    EXPECT_EQ(o.soundDir, "snd");
    EXPECT_EQ(o.logFile, "trace.txt");
    EXPECT_TRUE(o.stay);
}

// After "file:", the first comma splits input from output, so later commas stay in the output name
// and the input may be empty. For example, "file:a b.wav,c,d.wav" gives in "a b.wav" and out
// "c,d.wav".
TEST(HeadlessOptions, AudioChoices) {
    struct Case {
        const char* value;
        AudioChoice audio;
        const char* in;
        const char* out;
    } cases[] = {
        {"null", AudioChoice::Null, "", ""},
        {"default", AudioChoice::Default, "", ""},
        {"file:in.wav", AudioChoice::File, "in.wav", ""},
        {"file:,out.wav", AudioChoice::File, "", "out.wav"},
        {"file:a b.wav,c,d.wav", AudioChoice::File, "a b.wav", "c,d.wav"},
    };
    for (const Case& c : cases) {
        HeadlessOptions o = parse({"--audio", c.value});
        EXPECT_EQ(o.audio, c.audio) << c.value;
        EXPECT_EQ(o.audioIn, c.in) << c.value;
        EXPECT_EQ(o.audioOut, c.out) << c.value;
    }
}

TEST(HeadlessOptions, AutoAnswerWithoutDelayAnswersAtOnce) {
    // Without '=' the option means answer at once (0), not the default -1.
    EXPECT_EQ(parse({"--auto-answer"}).autoAnswerSeconds, 0);
}

// Each of these is refused: a port outside 1..65535 or with trailing characters, an --audio value
// other than null, default or a non-empty file spec, a negative or non-numeric delay, an empty
// value after '=', a value on the flag --stay, and any unknown word, including --password and a
// bare verb.
TEST(HeadlessOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reasonHas;
    } cases[] = {
        {{"--bogus"}, "unknown option"},
        {{"dial"}, "unknown option"},
        {{"--port"}, "needs a value"},
        {{"--port", "0"}, "bad --port"},
        {{"--port", "65536"}, "bad --port"},
        {{"--port", "50x"}, "bad --port"},
        {{"--audio", "pulse"}, "bad --audio"},
        {{"--audio", "file:"}, "bad --audio"},
        {{"--auto-answer=-1"}, "bad --auto-answer"},
        {{"--auto-answer=soon"}, "bad --auto-answer"},
        {{"--stay=1"}, "takes no value"},
        {{"--config="}, "needs a value"},
        {{"--log"}, "needs a value"},
        {{"--password", "secret"}, "unknown option"},
    };
    for (const Case& c : cases) {
        HeadlessOptions o;
        std::string error;
        EXPECT_FALSE(parseHeadlessOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.args[0] << ": " << error;
    }
}

} // namespace
