// The media manager's set-up, codec table, receive side and RTP slot cycle, driven directly.
#include "media/audio_backend_null.h"
#include "media/g729.h"
#include "media/media_manager.h"
#include "media/media_manager_tones.h"
#include "media_test_support.h"
#include "rtp/kiv_rtp.h"
#include "rtp_far_end.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every manager here is built on the backend from audioBackendNullNew. The tests call OnPlayback,
// OnCapture and OnRtpPayload themselves.
std::unique_ptr<MediaManager> newManager() {
    return std::make_unique<MediaManager>(audioBackendNullNew());
}

// trunc makes the bytes given replace a file copied from the generated sounds rather than add to
// it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(MediaCodec, SetCodecTakesTheRowOfTheCodec) {
    struct Case {
        int codec;
        int bytesPerPacket, frameTime, sampleBits;
    } cases[] = {{24, 10, 10, 16}, {0, 160, 20, 8}, {8, 160, 20, 8}, {5, 160, 20, 8}};
    auto manager = newManager();
    for (const Case& c : cases) {
        // A fresh collector for each row, so the G.729 line is checked against that one SetCodec
        // call only. The single manager runs through all rows, so each row must replace every
        // value the one before left.
        StatusLines lines;
        EXPECT_EQ(manager->SetCodec(c.codec), 0);
        EXPECT_EQ(manager->Codec(), c.codec);
        EXPECT_EQ(manager->BytesPerPacket(), c.bytesPerPacket) << c.codec;
        EXPECT_EQ(manager->FrameTime(), c.frameTime) << c.codec;
        EXPECT_EQ(manager->SampleBits(), c.sampleBits) << c.codec;
        EXPECT_EQ(lines.Has("Use G.729 codec"), c.codec == 24);
    }
}

TEST(MediaKeyTones, LongFilesAreCutAndAMissingFileIsNamed) {
    SoundFolderCopy folder;
    std::vector<uint8_t> longTone(3000);
    for (size_t i = 0; i < longTone.size(); ++i)
        longTone[i] = static_cast<uint8_t>(i * 7);
    writeFile(folder / "Sound/utone7.pcm", longTone);
    MediaKeyToneTables tables;
    std::string missing;
    ASSERT_EQ(mediaKeyTonesLoad(folder.path(), &tables, &missing), 0);
    // The 3000-byte file is cut to SOUND_KEY_TONE_MAX bytes, its first ones. The untouched A-law
    // file of key 7 from the generated copy has 1280 bytes, which is 160 ms at one byte per
    // sample.
    EXPECT_EQ(tables.ulaw[7].length, SOUND_KEY_TONE_MAX);
    EXPECT_TRUE(std::equal(tables.ulaw[7].data, tables.ulaw[7].data + SOUND_KEY_TONE_MAX, longTone.begin()));
    EXPECT_EQ(tables.alaw[7].length, 1280);

    std::filesystem::remove(folder / "Sound/atoneP.pcm");
    // The same tables are loaded a second time, after a load that succeeded. The failure is
    // reported with the full path of the first missing file.
    EXPECT_EQ(mediaKeyTonesLoad(folder.path(), &tables, &missing), -1);
    EXPECT_EQ(missing, folder / "Sound/atoneP.pcm");
}

TEST(MediaInit, AMissingToneFileStopsInitWithALineNamingIt) {
    SoundFolderCopy folder;
    std::filesystem::remove(folder / "Sound/utone3.pcm");
    StatusLines lines;
    auto manager = newManager();
    EXPECT_EQ(manager->Init(folder.path().c_str()), -1);
    // RTP set-up is expected to succeed here, so the -1 comes from the key tone files, and the
    // line names the file by its full path.
    EXPECT_TRUE(lines.Has("[MediaManager] RTP initialize successful."));
    EXPECT_TRUE(lines.Has("[MediaManager] Cannot open the key tone file " + (folder / "Sound/utone3.pcm")));
}

TEST(MediaInit, OneManagerAtATime) {
    auto first = newManager();
    ASSERT_EQ(first->Init(kSoundFolder.c_str()), 0);
    EXPECT_EQ(first->SoundFolder(), kSoundFolder);
    // Only one manager is initialised at a time. The second Init fails on RTP, and the check after
    // the block shows that the first manager's slot is still open.
    EXPECT_GE(kivRTPGetPort(MEDIA_RTP_SLOT), 9000); // Init opened the call's slot
    {
        StatusLines lines;
        auto second = newManager();
        EXPECT_EQ(second->Init(kSoundFolder.c_str()), -1);
        EXPECT_TRUE(lines.Has("[MediaManager] RTP initialize fail!"));
    }
    // The second one left the first one's RTP alone.
    EXPECT_GE(kivRTPGetPort(MEDIA_RTP_SLOT), 9000);
}

class MediaReceive : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(manager->Init(kSoundFolder.c_str()), 0); }
    std::unique_ptr<MediaManager> manager = newManager();
    // 160 bytes is one 20 ms G.711 frame, or 80 16-bit samples of G.729 output, that is one 10 ms
    // frame.
    uint8_t buffer[160] = {};
};

TEST_F(MediaReceive, G711PlaybackSuppliesOnlyWhatArrived) {
    manager->SetCodec(0);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(manager->OnPlayback(buffer, sizeof buffer), 0);
    std::vector<uint8_t> payload(160);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i);
    // The return is the number of bytes kept in the receive ring. Here the whole 160-byte payload
    // (bytes 0 to 159) is kept.
    EXPECT_EQ(manager->OnRtpPayload(0, payload.data(), 160), 160);
    // Played at once: the empty turns before left no backlog.
    ASSERT_EQ(manager->OnPlayback(buffer, sizeof buffer), 160);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffer));
    EXPECT_EQ(manager->OnPlayback(buffer, sizeof buffer), 0);
}

TEST_F(MediaReceive, G729PlaybackPlaysZeroFramesWithoutGrowingTheDelay) {
    manager->SetCodec(24);
    // The decoder is reset before the manager plays and again before the reference decode below,
    // so both runs of 50 frames start from the same reset state.
    ASSERT_EQ(g729DecoderInit(), 0);
    std::vector<uint8_t> played;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(manager->OnPlayback(buffer, sizeof buffer), 160);
        played.insert(played.end(), buffer, buffer + 160);
    }
    // What was played is the decoder's answer to zero frames.
    ASSERT_EQ(g729DecoderInit(), 0);
    const uint8_t zero[G729_FRAME_BYTES] = {};
    int16_t samples[G729_FRAME_SAMPLES];
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(g729Decode(zero, samples, 0), 0);
        for (int k = 0; k < G729_FRAME_SAMPLES; ++k) {
            const auto sample = static_cast<uint16_t>(samples[k]);
            // Samples go out little-endian, low byte first: a sample of 0x1234 is played as 0x34
            // then 0x12.
            ASSERT_EQ(played[static_cast<size_t>(i * 160 + 2 * k)], sample & 0xff);
            ASSERT_EQ(played[static_cast<size_t>(i * 160 + 2 * k + 1)], sample >> 8);
        }
    }
    // A frame arriving now is the very next one played.
    const uint8_t frame[G729_FRAME_BYTES] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x11, 0x22};
    EXPECT_EQ(manager->OnRtpPayload(0, frame, G729_FRAME_BYTES), G729_FRAME_BYTES);
    EXPECT_EQ(manager->OnPlayback(buffer, sizeof buffer), 160);
    // The ring is empty after one turn, so the frame was consumed at once and the 50 zero frames
    // left no backlog.
    EXPECT_EQ(byteRingCount(manager->ReceiveBuffer()), 0);
}

TEST_F(MediaReceive, G729FramesStayWhole) {
    manager->SetCodec(24);
    std::vector<uint8_t> payload(100, 0x55);
    // A speech frame followed by a two-byte comfort-noise frame: only the speech frame is kept.
    EXPECT_EQ(manager->OnRtpPayload(0, payload.data(), 12), 10);
    // Traced: the first call keeps 10 bytes, leaving 4086 free. Forty 100-byte payloads bring the
    // ring to 4010 with 86 free, which ends the loop. The next payload keeps 8 whole frames (80
    // bytes, total 4090). With 6 bytes free, no 10-byte frame fits after that.
    while (byteRingSpace(manager->ReceiveBuffer()) >= 100)
        ASSERT_EQ(manager->OnRtpPayload(0, payload.data(), 100), 100);
    // 4096 bytes hold 409 frames: the last payload keeps the frames that fit whole, then nothing.
    EXPECT_EQ(manager->OnRtpPayload(0, payload.data(), 100), 80);
    EXPECT_EQ(byteRingCount(manager->ReceiveBuffer()), 4090);
    EXPECT_EQ(manager->OnRtpPayload(0, payload.data(), 100), 0);
    // G.711 fills the ring to the last byte.
    manager->SetCodec(0);
    // Under G.711 the same 6 free bytes are filled, bringing the ring to 4096.
    EXPECT_EQ(manager->OnRtpPayload(0, payload.data(), 100), 6);
}

TEST(MediaRtp, OpenRtpAfterStopMediaOpensANewSession) {
    RtpFarEnd far;
    ASSERT_NE(far.Port(), 0);
    auto manager = newManager();
    ASSERT_EQ(manager->Init(kSoundFolder.c_str()), 0);
    const uint8_t audio[160] = {};
    uint32_t ssrcs[2] = {};
    int ports[2] = {};
    for (int round = 0; round < 2; ++round) {
        // The port an offer would announce is the one the call then uses.
        const int announced = manager->OpenLocalRtp();
        StatusLines lines;
        manager->SetCodec(0);
        EXPECT_EQ(manager->OpenRtp("127.0.0.1", far.Port(), 0), 0);
        ports[round] = kivRTPGetPort(MEDIA_RTP_SLOT);
        // OpenRtp must bind the very port OpenLocalRtp returned, not search for a new one.
        EXPECT_EQ(ports[round], announced);
        EXPECT_TRUE(lines.Has("[MediaManager] Open local RTP port successful."));
        EXPECT_TRUE(
            lines.Has("[MediaManager] Open peer RTP: 127.0.0.1:" + std::to_string(far.Port()) + "\n"));
        EXPECT_TRUE(lines.Has("[MediaManager] Local RTP port (" + std::to_string(ports[round]) + ")\n"));
        EXPECT_EQ(manager->OnCapture(audio, 160), 160);
        const size_t count = static_cast<size_t>(round) + 1;
        // The far end keeps the first round's packet, so round n waits for n + 1 packets, and
        // index round is this round's packet.
        ASSERT_TRUE(far.WaitFor([&](const auto& packets) { return packets.size() >= count; }));
        ssrcs[round] = far.Received()[static_cast<size_t>(round)].info.ssrc;
        EXPECT_EQ(manager->StopMedia(), 0);
        // StopMedia is expected to clear the codec to -1 and close the slot, whose port then reads
        // 0.
        EXPECT_EQ(manager->Codec(), -1);
        EXPECT_EQ(kivRTPGetPort(MEDIA_RTP_SLOT), 0);
    }
    // Each new session is expected to pick a new SSRC.
    EXPECT_NE(ssrcs[0], ssrcs[1]);
    // The search starts again at 9000: the port just given back is free again (unless another test
    // took it in between, the lower ports being taken).
    EXPECT_EQ(ports[1] % 2, 0);
    EXPECT_GE(ports[1], 9000);
    EXPECT_LE(ports[1], ports[0]);
}

} // namespace
