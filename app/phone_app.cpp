#include "app/phone_app.h"

#include "app/platform/host_address.h"
#include "app/trace_file_name.h"
#include "media/audio_backend_null.h"

#include <cstdio>

namespace {

void printStatusLine(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

std::string settingsPathOf(const PhoneAppOptions& options) {
    return options.settingsPath.empty() ? IniProfileStore::DefaultPath(PhoneApp::kCompanyKey)
                                        : options.settingsPath;
}

} // namespace

PhoneApp::PhoneApp(PhoneAppOptions options)
    : startTime_(std::time(nullptr)), soundDir_(options.soundDir), store_(settingsPathOf(options)),
      secrets_(SecretProtector::KeyPathBeside(store_.Path())) {
    debugPrintSetSink(options.statusSink ? std::move(options.statusSink) : DebugSink(printStatusLine));
    settings_ = std::make_unique<PhoneSettings>(store_, secrets_);
    media_ =
        std::make_unique<MediaManager>(options.backend ? std::move(options.backend) : audioBackendNullNew());
    callMedia_ = std::make_unique<MediaCallMedia>(*media_);
    callManager_ = std::make_unique<CallManager>(traceFileName(startTime_));
}

PhoneApp::~PhoneApp() {
    Exit();
}

int PhoneApp::Start() {
    const HostIdentity identity = hostIdentityFind();
    hostName_ = identity.hostName;
    localIp_ = identity.localIp;
    return 0;
}

void PhoneApp::LoadSettings() {
    settings_->Load(localIp_);
    settings_->Local_Host = hostName_;
    loaded_ = true;
}

int PhoneApp::StartPhone(PhoneWindow& window, MessageBoxes& messages) {
    if (exited_) return -1;
    if (!loaded_) LoadSettings();
    const int media = media_->Init(soundDir_.empty() ? nullptr : soundDir_.c_str());
    const int calls = callManager_->Start(*callMedia_, *settings_, window, messages);
    return media == 0 && calls == 0 ? 0 : -1;
}

void PhoneApp::Exit() {
    if (exited_) return;
    exited_ = true;
    // A record that was never loaded holds no user's values: saving it would blank the file.
    if (loaded_) settings_->Save();
    callManager_->Stop();
    callManager_.reset();
    callMedia_.reset();
    media_.reset();
    debugPrintClearSink();
}
