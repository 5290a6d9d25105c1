// Shared by the call manager tests: the status lines, a media side that records what the call manager
// asks of the real media manager, and a phone (settings, media manager on the silent sound device,
// window, message boxes, call manager) on a free SIP port of 127.0.0.1.
#pragma once

#include "app/call_manager.h"
#include "app/call_media.h"
#include "app/phone_settings.h"
#include "app/platform/ini_profile_store.h"
#include "app/platform/secret_protector.h"
#include "cx/cx_log.h"
#include "cx/debug_print.h"
#include "media/audio_backend_null.h"
#include "media/media_manager.h"
#include "recorders.h"
#include "temp_folder.h"

#include <string>
#include <vector>

// The folder the build generated the phone's sounds in (it holds "Sound").
inline const std::string kSoundFolder = DORVEX_SOUND_FOLDER;

// Collects the status lines (DebugPrint) written during its life.
class StatusLog {
  public:
    StatusLog() {
        debugPrintSetSink([this](const char* text) { lines.Add(text); });
    }
    ~StatusLog() { debugPrintClearSink(); }
    PostedLog<std::string> lines;
};

// Forwards to the real media side and records every operation by name ("OpenRtp 8", "PlayBusy").
class RecordingMedia : public CallMedia {
  public:
    explicit RecordingMedia(CallMedia& real) : real_(real) {}

    void PlayRing() override {
        Note("PlayRing");
        real_.PlayRing();
    }
    void PlayRingBack() override {
        Note("PlayRingBack");
        real_.PlayRingBack();
    }
    void PlayBusy() override {
        Note("PlayBusy");
        real_.PlayBusy();
    }
    void StopSound() override {
        Note("StopSound");
        real_.StopSound();
    }
    int OpenLocalRtp() override {
        const int port = real_.OpenLocalRtp();
        Note("OpenLocalRtp");
        localPort = port;
        return port;
    }
    void SetCodec(int codec) override {
        Note("SetCodec " + std::to_string(codec));
        real_.SetCodec(codec);
    }
    void OpenRtp(const char* address, int port, int codec) override {
        Note("OpenRtp " + std::to_string(codec));
        real_.OpenRtp(address, port, codec);
    }
    int StartAudio(int codec) override {
        Note("StartAudio " + std::to_string(codec));
        return real_.StartAudio(codec);
    }
    void StopMedia() override {
        Note("StopMedia");
        real_.StopMedia();
    }
    bool Active() const override { return real_.Active(); }
    void SetActive(bool active) override { real_.SetActive(active); }

    // The sound operations recorded, in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> sounds;
        for (const std::string& op : ops.Items())
            if (op.rfind("Play", 0) == 0 || op == "StopSound") sounds.push_back(op);
        return sounds;
    }

    PostedLog<std::string> ops;
    std::atomic<int> localPort{-1};

  private:
    void Note(const std::string& op) { ops.Add(op); }
    CallMedia& real_;
};

// A phone on sipPort: settings loaded from an empty store in a folder of its own, then pointed at
// 127.0.0.1 and sipPort; the media manager set up on the silent sound device with the generated
// sounds; the user agent's trace in the folder's trace.txt. Start() starts the call manager.
class TestPhone {
  public:
    explicit TestPhone(int sipPort)
        : store(folder / "dorvex.ini"), secrets(folder / "dorvex.key"), settings(store, secrets),
          media(audioBackendNullNew()), mediaSide(media), recorder(mediaSide), calls(folder / "trace.txt") {
        settings.Load("127.0.0.1");
        settings.Local_Port = sipPort;
        settings.Contact_Addr = "sip:ua1@127.0.0.1:" + std::to_string(sipPort);
        settings.Local_Host = "dorvex-test";
        mediaReady = media.Init(kSoundFolder.c_str()) == 0;
        calls.SetTraceOutput(CX_LOG_FILE, TracePath());
    }
    int Start() { return calls.Start(recorder, settings, window, boxes); }
    std::string TracePath() const { return folder / "trace.txt"; }

    TempFolder folder;
    StatusLog status;
    IniProfileStore store;
    SecretProtector secrets;
    PhoneSettings settings;
    MediaManager media;
    MediaCallMedia mediaSide;
    RecordingMedia recorder;
    RecordingWindow window;
    RecordingMessageBoxes boxes;
    CallManager calls;
    bool mediaReady = false;
};
