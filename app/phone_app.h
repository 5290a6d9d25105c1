// The application object: the process's one owner of the settings record, the media manager and the
// call manager. It installs the status-line sink, keeps the settings under the company key, finds the
// machine's host name and address, starts the working parts for the phone's front end (a window, or
// none) and tears everything down in the exit sequence.
#pragma once

#include "app/call_manager.h"
#include "app/call_media.h"
#include "app/phone_settings.h"
#include "app/platform/ini_profile_store.h"
#include "app/platform/message_box.h"
#include "app/platform/phone_window.h"
#include "app/platform/secret_protector.h"
#include "cx/debug_print.h"
#include "media/audio_backend.h"
#include "media/media_manager.h"

#include <ctime>
#include <memory>
#include <string>

struct PhoneAppOptions {
    std::string settingsPath;              // the settings file; empty: the user's file under the company key
    std::string soundDir;                  // the folder holding "Sound"; empty: looked up as usual
    std::unique_ptr<AudioBackend> backend; // the sound device; null: silence
    DebugSink statusSink;                  // where status lines go; null: standard output
    // For this run only (never saved): the local address and SIP port instead of the settings' ones
    // (empty / 0: the settings'). A Contact or public address on the settings' address and port
    // follows them.
    std::string localIp;
    int localPort = 0;
    // Where the user agent's trace goes (0 / empty: standard output and the file named after the
    // start time).
    int traceSinks = 0;
    std::string traceFile;
};

class PhoneApp {
  public:
    static constexpr const char* kCompanyKey = "KIV, VELT";

    // Records the start time, installs the status-line sink and creates the settings record (empty),
    // the media manager and the call manager (not started).
    explicit PhoneApp(PhoneAppOptions options);
    // Runs the exit sequence when it has not run yet.
    ~PhoneApp();
    PhoneApp(const PhoneApp&) = delete;
    PhoneApp& operator=(const PhoneApp&) = delete;

    // Before any window: finds the host name and address (failures are printed, the field stays
    // empty). 0.
    int Start();
    // Loads the settings with the machine's address and host name. A front end may change fields
    // (its command-line options) between this and StartPhone.
    void LoadSettings();
    // What the phone's front end does once it is up: loads the settings unless LoadSettings ran, sets
    // up the media manager and starts the call manager, which posts to window and messages until the
    // exit sequence. 0, or -1 when the media manager or the call manager cannot start.
    int StartPhone(PhoneWindow& window, MessageBoxes& messages);
    // The Reset command: the sound stops, the call manager stops (the call is released) and starts
    // again with the same settings. The result of the start.
    int Reset(PhoneWindow& window, MessageBoxes& messages);
    // The exit sequence: the settings are saved (when they were loaded), the call manager stopped, the media
    // manager destroyed; the status-line sink is removed last. Runs once.
    void Exit();

    // The working parts; the media manager and the call manager are gone once Exit has run.
    PhoneSettings& Settings() { return *settings_; }
    MediaManager* Media() { return media_.get(); }
    CallManager* Calls() { return callManager_.get(); }
    const std::string& LocalIp() const { return localIp_; }
    const std::string& HostName() const { return hostName_; }
    std::time_t StartTime() const { return startTime_; }
    const std::string& SettingsPath() const { return store_.Path(); }

  private:
    const std::time_t startTime_;
    const std::string soundDir_;
    IniProfileStore store_;
    SecretProtector secrets_;
    std::unique_ptr<PhoneSettings> settings_;
    std::unique_ptr<MediaManager> media_;
    std::unique_ptr<MediaCallMedia> callMedia_;
    std::unique_ptr<CallManager> callManager_;
    void ApplyOverrides();
    void DropOverrides();

    std::string localIp_;
    std::string hostName_;
    std::string overrideIp_;
    int overridePort_ = 0;
    // The values the overrides replaced, put back before the settings are saved.
    std::string loadedIp_, loadedContact_, loadedPublic_;
    int loadedPort_ = 0;
    bool loaded_ = false;
    bool exited_ = false;
};
