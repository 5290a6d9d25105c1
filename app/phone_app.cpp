/*
 * Owns the phone's working parts and the order in which they live and die. The constructor builds
 * the settings store, the key path beside it, the settings record, the media manager (with the
 * given backend or silence), the call media over it and the call manager, and it installs the
 * status-line sink. StartPhone loads the settings once, applying this run's address and port
 * overrides, then starts media and calls. Exit restores the loaded values, saves, and tears down
 * the call manager before the media it uses, removing the sink last.
 */
#include "app/phone_app.h"

#include "app/platform/host_address.h"
#include "app/trace_file_name.h"
#include "media/audio_backend_null.h"

#include <cstdio>

namespace {

// Flushes after every line so that a reader on a pipe sees each status line at once.
void printStatusLine(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// uri with "@" + from at the end of its address part replaced by "@" + to; unchanged otherwise.
std::string moveHostPort(const std::string& uri, const std::string& from, const std::string& to) {
    const std::string needle = "@" + from;
    size_t at = uri.find(needle);
    if (at == std::string::npos) return uri;
    size_t end = at + needle.size();
    if (end < uri.size() && uri[end] != ';' && uri[end] != '>' && uri[end] != '?') return uri;
    return uri.substr(0, at + 1) + to + uri.substr(end);
}

std::string settingsPathOf(const PhoneAppOptions& options) {
    return options.settingsPath.empty() ? IniProfileStore::DefaultPath(PhoneApp::kCompanyKey)
                                        : options.settingsPath;
}

} // namespace

// secrets_ takes store_.Path(). This works because store_ is declared, and therefore built, before
// secrets_.
PhoneApp::PhoneApp(PhoneAppOptions options)
    : startTime_(std::time(nullptr)), soundDir_(options.soundDir), store_(settingsPathOf(options)),
      secrets_(SecretProtector::KeyPathBeside(store_.Path())) {
    debugPrintSetSink(options.statusSink ? std::move(options.statusSink) : DebugSink(printStatusLine));
    settings_ = std::make_unique<PhoneSettings>(store_, secrets_);
    media_ =
        std::make_unique<MediaManager>(options.backend ? std::move(options.backend) : audioBackendNullNew());
    callMedia_ = std::make_unique<MediaCallMedia>(*media_);
    callManager_ = std::make_unique<CallManager>(traceFileName(startTime_));
    // Trace output is redirected only when asked for. A zero sink mask takes the call manager's
    // default, and an empty file name takes the start-time one.
    if (options.traceSinks || !options.traceFile.empty())
        callManager_->SetTraceOutput(options.traceSinks ? options.traceSinks : CallManager::kTraceSinks,
                                     options.traceFile.empty() ? traceFileName(startTime_) : options.traceFile);
    overrideIp_ = options.localIp;
    overridePort_ = options.localPort;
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
    loaded_ = true;
    ApplyOverrides();
    settings_->Local_Host = hostName_;
}

int PhoneApp::StartPhone(PhoneWindow& window, MessageBoxes& messages) {
    if (exited_) return -1;
    if (!loaded_) LoadSettings();
    // Both parts are started even when the media fails to start, and either failure gives -1.
    const int media = media_->Init(soundDir_.empty() ? nullptr : soundDir_.c_str());
    const int calls = callManager_->Start(*callMedia_, *settings_, window, messages);
    return media == 0 && calls == 0 ? 0 : -1;
}

int PhoneApp::Reset(PhoneWindow& window, MessageBoxes& messages) {
    // Reset refuses before the settings were loaded, since the call manager has never been started
    // at that point.
    if (exited_ || !loaded_) return -1;
    media_->StopSound();
    callManager_->Stop();
    return callManager_->Start(*callMedia_, *settings_, window, messages);
}

void PhoneApp::ApplyOverrides() {
    PhoneSettings& s = *settings_;
    loadedIp_ = s.Local_IP;
    loadedPort_ = s.Local_Port;
    loadedContact_ = s.Contact_Addr;
    loadedPublic_ = s.Public_Addr;
    if (!overrideIp_.empty()) s.Local_IP = overrideIp_;
    if (overridePort_ > 0) s.Local_Port = overridePort_;
    const std::string from = loadedIp_ + ":" + std::to_string(loadedPort_);
    const std::string to = s.Local_IP + ":" + std::to_string(s.Local_Port);
    s.Contact_Addr = moveHostPort(s.Contact_Addr, from, to);
    s.Public_Addr = moveHostPort(s.Public_Addr, from, to);
}

void PhoneApp::DropOverrides() {
    PhoneSettings& s = *settings_;
    s.Local_IP = loadedIp_;
    s.Local_Port = loadedPort_;
    s.Contact_Addr = loadedContact_;
    s.Public_Addr = loadedPublic_;
}

void PhoneApp::Exit() {
    if (exited_) return;
    exited_ = true;
    // A record that was never loaded holds no user's values: saving it would blank the file. What
    // was given for this run only is not saved.
    if (loaded_) {
        DropOverrides();
        settings_->Save();
    }
    callManager_->Stop();
    callManager_.reset();
    callMedia_.reset();
    media_.reset();
    debugPrintClearSink();
}
