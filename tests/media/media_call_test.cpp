// Calls through the media manager with the file sound devices and a far end on loopback: the audio
// carried both ways, what goes on the wire, and key tones sent in-band.
#include "media/audio_analysis.h"
#include "media/audio_backend_file.h"
#include "media/g711.h"
#include "media/g729.h"
#include "media/media_manager.h"
#include "media/speech_signal.h"
#include "media_test_support.h"
#include "rtp_far_end.h"
#include "wav_io.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double kSeconds = 5.0;
constexpr size_t kWindow = 8000; // one second
constexpr size_t kEdge = 4000;   // left out at each end

struct CodecCase {
    int codec;
    int payloadType;
    int payloadBytes;
    int timestampStep;
    int frameMs;
    double minCorrelation;
};

std::ostream& operator<<(std::ostream& out, const CodecCase& c) {
    return out << "codec " << c.codec;
}

// Audio coded as the far end sends it, one payload per frame.
RtpFarEnd::Payloads encode(const CodecCase& c, const std::vector<int16_t>& samples) {
    RtpFarEnd::Payloads payloads;
    const size_t frame = static_cast<size_t>(c.frameMs) * 8;
    g729EncoderInit();
    for (size_t at = 0; at + frame <= samples.size(); at += frame) {
        std::vector<uint8_t> payload(static_cast<size_t>(c.payloadBytes));
        if (c.codec == 24)
            g729Encode(&samples[at], payload.data());
        else if (c.codec == 8)
            g711AlawEncode(&samples[at], payload.data(), frame);
        else
            g711UlawEncode(&samples[at], payload.data(), frame);
        payloads.push_back(std::move(payload));
    }
    return payloads;
}

std::vector<int16_t> decode(const CodecCase& c, const std::vector<RtpFarEnd::Packet>& packets) {
    std::vector<int16_t> samples;
    g729DecoderInit();
    for (const auto& p : packets) {
        const size_t at = samples.size();
        if (c.codec == 24) {
            samples.resize(at + G729_FRAME_SAMPLES);
            g729Decode(p.payload.data(), &samples[at], 0);
        } else {
            samples.resize(at + p.payload.size());
            if (c.codec == 8)
                g711AlawDecode(p.payload.data(), &samples[at], p.payload.size());
            else
                g711UlawDecode(p.payload.data(), &samples[at], p.payload.size());
        }
    }
    return samples;
}

// The call is compared one second at a time over its middle, with lags up to 300 ms (the call's own
// delay is far below): a stall of this shared machine longer than the devices' queues costs samples,
// which spoils the second it falls in but not the others. The count of seconds whose correlation
// stays below minimum.
int windowsBelow(const std::vector<int16_t>& reference, const std::vector<int16_t>& recording,
                 double minimum) {
    int below = 0;
    for (size_t at = kEdge; at + kWindow + kEdge <= reference.size(); at += kWindow) {
        if (at + kWindow > recording.size()) return 99;
        const auto part = [&](const std::vector<int16_t>& v) {
            return std::vector<int16_t>(v.begin() + static_cast<long>(at),
                                        v.begin() + static_cast<long>(std::min(v.size(), at + kWindow)));
        };
        const double correlation = audioMaxCorrelation(part(reference), part(recording), 8000, 0.0, 300);
        if (correlation < minimum) {
            std::printf("second at %.1f s: correlation %.3f\n", at / 8000.0, correlation);
            ++below;
        }
    }
    return below;
}

// A call with the file sound devices: the microphone plays mic.wav, the loudspeaker writes ear.wav.
class MediaCall {
  public:
    MediaCall(const std::string& soundFolder, const std::vector<int16_t>& microphone) {
        testWavWrite(files / "mic.wav", microphone);
        manager = std::make_unique<MediaManager>(audioBackendFileNew(files / "mic.wav", files / "ear.wav"));
        initResult = manager->Init(soundFolder.c_str());
    }
    int Start(int codec) {
        localPort = manager->OpenLocalRtp();
        manager->SetCodec(codec);
        manager->OpenRtp("127.0.0.1", far.Port(), codec);
        return manager->StartAudio(codec);
    }
    // Ends the call and the sound device: what the loudspeaker played.
    std::vector<int16_t> End() {
        manager->StopMedia();
        manager.reset();
        return testWavRead(files / "ear.wav");
    }

    TempFolder files;
    RtpFarEnd far;
    std::unique_ptr<MediaManager> manager;
    int initResult = -1;
    int localPort = -1;
};

class MediaCallCodec : public testing::TestWithParam<CodecCase> {};

TEST_P(MediaCallCodec, CarriesSpeechBothWays) {
    const CodecCase c = GetParam();
    const std::vector<int16_t> nearSpeech = speechSignal(kSeconds);
    // The far end talks too: the same voice backwards, so the two directions cannot be mistaken.
    const std::vector<int16_t> farSpeech(nearSpeech.rbegin(), nearSpeech.rend());
    const RtpFarEnd::Payloads farPayloads = encode(c, farSpeech);

    MediaCall call(kSoundFolder, nearSpeech);
    ASSERT_EQ(call.initResult, 0);
    ASSERT_NE(call.far.Port(), 0);
    ASSERT_EQ(call.Start(c.codec), 0);
    call.far.StartSending(call.localPort, farPayloads, c.frameMs, c.payloadType, c.timestampStep);
    const size_t wanted = static_cast<size_t>(kSeconds * 1000 / c.frameMs) + 25;
    ASSERT_TRUE(call.far.WaitFor([&](const auto& packets) { return packets.size() >= wanted; }));
    call.far.WaitSent();
    const std::vector<int16_t> heard = call.End();
    const auto packets = call.far.Received();

    // On the wire: the codec's payload type and size, one timestamp step per packet, numbered in order.
    for (size_t i = 0; i < packets.size(); ++i) {
        const RtpPacketInfo& info = packets[i].info;
        ASSERT_EQ(info.payloadType, c.payloadType) << i;
        ASSERT_EQ(info.payloadLength, c.payloadBytes) << i;
        ASSERT_EQ(info.ssrc, packets[0].info.ssrc) << i;
        if (i == 0) continue;
        ASSERT_EQ(info.timestamp - packets[i - 1].info.timestamp, static_cast<uint32_t>(c.timestampStep))
            << i;
        ASSERT_EQ(static_cast<uint16_t>(info.sequence - packets[i - 1].info.sequence), 1) << i;
    }
    EXPECT_LE(windowsBelow(nearSpeech, decode(c, packets), c.minCorrelation), 1) << "sent";
    EXPECT_LE(windowsBelow(farSpeech, heard, c.minCorrelation), 1) << "played";
}

// G.729 keeps the spectral envelope and the pitch, not the waveform: on this signal its seconds
// measure 0.78 to 0.83 either way (G.711: 0.9999); 0.7 still fails a frame lost, repeated or
// misaligned.
INSTANTIATE_TEST_SUITE_P(Codecs, MediaCallCodec,
                         testing::Values(CodecCase{0, 0, 160, 160, 20, 0.9},
                                         CodecCase{8, 8, 160, 160, 20, 0.9},
                                         CodecCase{24, 18, 10, 80, 10, 0.7}));

// A recognisable tone: no byte is what silence codes to.
std::vector<uint8_t> markedTone(int length) {
    std::vector<uint8_t> tone(static_cast<size_t>(length));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<uint8_t>(0x20 + i % 91);
    return tone;
}

bool isTonePiece(const std::vector<uint8_t>& payload, const std::vector<uint8_t>& tone) {
    return std::search(tone.begin(), tone.end(), payload.begin(), payload.end()) != tone.end();
}

TEST(MediaKeyToneCall, UlawToneReplacesTheMicrophoneOnlyDuringTheCall) {
    SoundFolderCopy sounds;
    const std::vector<uint8_t> tone = markedTone(1000);
    std::ofstream(sounds / "Sound/utone5.pcm", std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
    MediaCall call(sounds.path(), std::vector<int16_t>(8000 * 10, 0));
    ASSERT_EQ(call.initResult, 0);
    EXPECT_EQ(call.manager->PlayKeyTone(12), -1);
    EXPECT_EQ(call.manager->PlayKeyTone(-1), -1);
    // Pressed while dialling: heard, but not sent when the call starts.
    EXPECT_EQ(call.manager->PlayKeyTone(5), 0);
    ASSERT_EQ(call.Start(0), 0);
    ASSERT_TRUE(call.far.WaitFor([](const auto& packets) { return packets.size() >= 5; }));
    EXPECT_EQ(call.manager->PlayKeyTone(5), 0);
    const auto toneEnded = [&](const std::vector<RtpFarEnd::Packet>& packets) {
        size_t i = 0;
        while (i < packets.size() && !isTonePiece(packets[i].payload, tone))
            ++i;
        return i + 8 <= packets.size();
    };
    ASSERT_TRUE(call.far.WaitFor(toneEnded));
    call.End();

    const auto packets = call.far.Received();
    size_t first = 0;
    while (first < packets.size() && !isTonePiece(packets[first].payload, tone))
        ++first;
    ASSERT_GE(first, 5u); // the first packets were the microphone's
    std::vector<uint8_t> sentTone;
    for (size_t i = first; i < first + 7; ++i) {
        EXPECT_EQ(packets[i].payload.size(), i < first + 6 ? 160u : 40u) << i - first;
        EXPECT_EQ(packets[i].info.payloadType, 0);
        sentTone.insert(sentTone.end(), packets[i].payload.begin(), packets[i].payload.end());
    }
    EXPECT_EQ(sentTone, tone);
    // Then the microphone again: silence in u-law.
    EXPECT_EQ(packets[first + 7].payload, std::vector<uint8_t>(160, g711UlawFromLinear(0)));
    for (size_t i = first + 1; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].info.timestamp - packets[i - 1].info.timestamp, 160u);
}

TEST(MediaKeyToneCall, G729CallSendsTheMicrophoneThroughAKeyTone) {
    MediaCall call(kSoundFolder, speechSignal(10.0));
    ASSERT_EQ(call.initResult, 0);
    ASSERT_EQ(call.Start(24), 0);
    ASSERT_TRUE(call.far.WaitFor([](const auto& packets) { return packets.size() >= 10; }));
    EXPECT_EQ(call.manager->PlayKeyTone(1), 0);
    const size_t pressedAt = call.far.Received().size();
    ASSERT_TRUE(call.far.WaitFor([&](const auto& packets) { return packets.size() >= pressedAt + 30; }));
    call.End();
    const auto packets = call.far.Received();
    for (size_t i = 1; i < packets.size(); ++i) {
        ASSERT_EQ(packets[i].info.payloadLength, 10) << i;
        ASSERT_EQ(packets[i].info.payloadType, 18) << i;
        ASSERT_EQ(packets[i].info.timestamp - packets[i - 1].info.timestamp, 80u) << i;
    }
}

} // namespace
