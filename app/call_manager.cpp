// Start and stop of the call manager, its worker, and the user's commands.
#include "app/call_manager.h"

#include "app/codec_list.h"
#include "app/credential_entry.h"
#include "app/request_uri_check.h"
#include "app/stack_hold.h"
#include "cx/cx_log.h"
#include "cx/debug_print.h"
#include "transaction/sip_transport.h"
#include "transaction/sip_tx_lib.h"
#include "ua/ua_authz.h"
#include "ua/ua_call.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_lib.h"
#include "ua/ua_mgr.h"
#include "ua/ua_register.h"
#include "ua/ua_sdp.h"
#include "ua/ua_user.h"

#include <cstring>

namespace {

// The call manager whose OnUaEvent the user agent's callback reaches (the callback has no context).
std::atomic<CallManager*> g_running{nullptr};

// Copies text into a fixed field when it fits with its terminator; otherwise leaves the field empty.
template <size_t N>
bool copyField(char (&field)[N], const std::string& text) {
    // The check is ">=" because the terminator needs one more byte: with N = 64, a 63-character
    // text copies 64 bytes and fits, while a 64-character text would need 65, so the field is left
    // empty and false is returned.
    if (text.size() >= N) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

CallManager::CallManager(std::string traceFile) : traceFile_(std::move(traceFile)) {}

// Stop returns 0 at once unless this manager is the one registered in g_running, so destroying a
// manager that never started, or one already stopped, does nothing more.
CallManager::~CallManager() {
    Stop();
}

// The user agent's callback carries no pointer back to a manager, so events are routed through
// g_running; an event that arrives while no manager is registered is dropped.
void CallManager::OnUaEventCB(int kind, UaMsg* message) {
    if (CallManager* manager = g_running.load()) manager->OnUaEvent(kind, message);
}

void CallManager::SetTraceOutput(int sinks, std::string path) {
    traceSinks_ = sinks;
    traceFile_ = std::move(path);
}

// Start calls this after setting settings_. It resets the whole structure so nothing from an
// earlier run carries over, and masks the port to 16 bits (70000 becomes 4464). When the trace
// path does not fit, the file sink bit is cleared because logFile is left empty. An overlong
// Local_IP likewise leaves localAddr empty.
void CallManager::FillTransportCfg() {
    transportCfg_ = SipTransportCfg{};
    transportCfg_.port = static_cast<uint16_t>(settings_->Local_Port & 0xFFFF);
    transportCfg_.logSinks = traceSinks_;
    transportCfg_.logLevel = kTraceLevel;
    if (!copyField(transportCfg_.logFile, traceFile_)) transportCfg_.logSinks &= ~CX_LOG_FILE;
    copyField(transportCfg_.localAddr, settings_->Local_IP);
}

// Runs under the stack lock with settings_ set. User and configuration are built first and then
// handed to the manager. The credential loop stops at kSlots even when CredentialCount is larger,
// and skips an entry for which uaAuthzNew returns null.
void CallManager::BuildUserAgent() {
    const PhoneSettings& s = *settings_;
    user_ = uaUserNew();
    uaUserSetName(user_, s.Username.c_str());
    uaUserSetLocalAddr(user_, s.Local_IP.c_str());
    // The Call-IDs name this host; without a host name the local address stands for it.
    uaUserSetLocalHost(user_, (s.Local_Host.empty() ? s.Local_IP : s.Local_Host).c_str());
    uaUserSetContactAddr(user_, s.Contact_Addr.c_str());
    uaUserSetMaxForwards(user_, 10);
    uaUserSetExpires(user_, s.Expire_Time);
    for (int i = 0; i < s.CredentialCount && i < PhoneSettings::kSlots; ++i) {
        const CredentialEntry entry = SplitCredential(s.Credential[i]);
        if (UaAuthz* authz = uaAuthzNew(entry.realm.c_str(), entry.userId.c_str(), entry.password.c_str()))
            uaUserAddAuthz(user_, authz);
    }

    cfg_ = uaCfgNew();
    uaCfgSetProxy(cfg_, s.Use_Proxy);
    uaCfgSetProxyAddr(cfg_, s.Proxy_IP.c_str());
    uaCfgSetProxyPort(cfg_, s.Proxy_Port);
    uaCfgSetProxyTXP(cfg_, s.Proxy_TCP ? 1 : 0);
    uaCfgSetRegistrar(cfg_, s.Registrar_IP.c_str());
    uaCfgSetRegistrarPort(cfg_, s.Registrar_Port);
    uaCfgSetListenPort(cfg_, s.Local_Port);

    mgr_ = uaMgrNew();
    uaMgrSetUser(mgr_, user_);
    uaMgrSetCfg(mgr_, cfg_);
}

int CallManager::Start(CallMedia& media, PhoneSettings& settings, PhoneWindow& window,
                       MessageBoxes& messages) {
    CallManager* none = nullptr;
    // Only one manager can hold g_running at a time. A second Start, on this manager or on another
    // one, returns -1 before any field is touched.
    if (!g_running.compare_exchange_strong(none, this)) return -1;
    media_ = &media;
    settings_ = &settings;
    // A settings list that names none of the playable codecs falls back to kCodecMask.
    codecMask_ = codecListMask(settings, kCodecMask);
    window_ = &window;
    messages_ = &messages;

    // This must come before uaLibInit, which receives transportCfg_.
    FillTransportCfg();
    if (uaLibInit(&CallManager::OnUaEventCB, transportCfg_) != 0 || !sipTxStackLock()) {
        // On failure g_running is cleared again, so a later Start can retry.
        uaLibClean();
        g_running = nullptr;
        return -1;
    }
    lock_ = sipTxStackLock();
    {
        // The user-agent objects are built under the stack lock, as every later access to them is.
        StackHold hold(lock_);
        BuildUserAgent();
    }
    // Set before the thread starts, so the worker's loop does not end on its first check.
    running_ = true;
    // The worker checks running_ each time uaEvtDispatch returns, and it returns at the latest
    // after its 100 timeout.
    worker_ = std::thread([this] {
        while (running_.load())
            uaEvtDispatch(100);
    });
    DebugPrint("[CallManager] Call Manager reset");
    return 0;
}

int CallManager::Stop() {
    if (g_running.load() != this) return 0;
    // Stop refuses on the worker, which cannot join itself, and inside OnUaEvent. The user agent
    // runs that callback under the stack lock.
    if (InsideEvent() || std::this_thread::get_id() == worker_.get_id()) return -1;
    running_ = false;
    // Wakes the worker's pending dispatch so it sees running_ false without waiting out its
    // timeout.
    sipEvtWake();
    if (worker_.joinable()) worker_.join();
    {
        StackHold hold(lock_);
        if (mgr_) {
            // The call is released while the manager still exists, before uaMgrFree takes the user
            // and configuration with it.
            ReleaseCall();
            uaMgrFree(mgr_); // frees the user and the configuration with it
            user_ = nullptr;
            cfg_ = nullptr;
            mgr_ = nullptr;
            dialog_ = nullptr;
        }
    }
    lock_ = nullptr;
    uaLibClean();
    // g_running is cleared last, so callbacks that arrive while the library is still being cleaned
    // up still reach this manager.
    g_running = nullptr;
    return 0;
}

// Does nothing before the first Start, while window_ is still null.
void CallManager::Post(CallEvent event) {
    if (window_) window_->PostCallEvent(event);
}

// Nulling the pointer makes a second FreeSdp on the same field a no-op.
void CallManager::FreeSdp(SdpSess*& sdp) {
    if (sdp) uaSDPFree(sdp);
    sdp = nullptr;
}

bool CallManager::CheckRequestUri(const std::string& uri) {
    return messages_ && requestUriCheck(uri, *messages_);
}

// The refusals come in order: not running, illegal URI, an existing dialog, no RTP port. Each
// returns -1 before any state changes, and dialledUri_ is recorded only after all of them pass.
int CallManager::Dial(const std::string& uri) {
    StackHold hold(lock_);
    if (!hold || !mgr_) return -1;
    if (!CheckRequestUri(uri)) {
        DebugPrint("Reguest URI illegal!");
        return -1;
    }
    if (dialog_) {
        DebugPrint("Can't make another call! There is alreay an existing dialog!");
        return -1;
    }
    // The offer announces the RTP port the call's slot really holds.
    const int port = media_->OpenLocalRtp();
    if (port < 0) {
        DebugPrint("No local RTP port, can't make the call!");
        return -1;
    }
    dialledUri_ = uri;
    FreeSdp(localSdp_);
    localSdp_ = uaSDPNew(mgr_, settings_->Local_IP.c_str(), port, codecMask_);
    dialog_ = uaDlgNew(mgr_);
    DebugPrint(("Dialing..." + uri).c_str());
    const int result = uaDlgDial(dialog_, uri.c_str(), localSdp_);
    // A dial the user agent refused leaves no call behind: the phone can dial again.
    if (result != 0) ReleaseCall();
    return result;
}

// In DIALING the call is only released locally. In PROCEEDING or ALERTING a CANCEL is sent through
// the user agent. Any other state gives -1.
int CallManager::Cancel() {
    StackHold hold(lock_);
    if (!hold || !dialog_) {
        DebugPrint("Can't cancel call! There has no ongoing dialog!");
        return -1;
    }
    switch (uaDlgGetState(dialog_)) {
    case UA_STATE_DIALING:
        return ReleaseCall();
    case UA_STATE_PROCEEDING:
    case UA_STATE_ALERTING:
        DebugPrint("Canceling...");
        return uaDlgCANCEL(dialog_);
    default:
        return -1;
    }
}

// The dialog's state is not checked; the result is whatever uaDlgDisconnect returns.
int CallManager::Disconnect() {
    StackHold hold(lock_);
    if (!hold || !dialog_) {
        DebugPrint("Can't disconnect call! There has no ongoing dialog!");
        return -1;
    }
    DebugPrint("Disconnect call...");
    return uaDlgDisconnect(dialog_);
}

int CallManager::Answer() {
    StackHold hold(lock_);
    if (!hold || !dialog_) {
        DebugPrint("Can't answer call! There has no ongoing dialog!");
        return -1;
    }
    DebugPrint("Answer call...");
    // An offer without a common codec was refused when it came, so the mask names one codec here.
    const int mask = remoteSdp_ ? uaSDPGetFirstAcceptCodec(remoteSdp_, codecMask_) : codecMask_;
    const int port = media_->OpenLocalRtp();
    if (port < 0) {
        DebugPrint("No local RTP port, can't answer the call!");
        return -1;
    }
    FreeSdp(localSdp_);
    localSdp_ = uaSDPNew(mgr_, settings_->Local_IP.c_str(), port, mask);
    // Accepts with status 200, carrying the local SDP built on the port just opened.
    return uaDlgAnswer(dialog_, UA_ACCEPT_CALL, 200, localSdp_);
}

int CallManager::Reject() {
    StackHold hold(lock_);
    if (!hold || !dialog_) {
        DebugPrint("Can't reject call! There has no ongoing dialog!");
        return -1;
    }
    DebugPrint("Reject call...");
    // Refuses with 606 and no SDP.
    return uaDlgAnswer(dialog_, UA_REJECT_CALL, 606, nullptr);
}

// Maps the state to a command. Cancel, Disconnect and Reject take the stack lock again on this
// thread while HangUp already holds it.
int CallManager::HangUp() {
    StackHold hold(lock_);
    if (!hold || !dialog_) return -1;
    switch (uaDlgGetState(dialog_)) {
    case UA_STATE_DIALING:
        return ReleaseCall();
    case UA_STATE_PROCEEDING:
    case UA_STATE_ALERTING:
        return Cancel();
    case UA_STATE_CONNECTED:
        return Disconnect();
    case UA_STATE_INCOMING:
        return Reject();
    default:
        return -1;
    }
}

// Shared by Register, Unregister and QueryRegistration; -1 when not running.
int CallManager::RegisterAs(int type) {
    StackHold hold(lock_);
    if (!hold || !mgr_) return -1;
    return uaMgrRegister(mgr_, type);
}

int CallManager::Register() {
    return RegisterAs(UA_REG_REGISTER);
}

int CallManager::Unregister() {
    return RegisterAs(UA_REG_UNREGISTER_ALL);
}

int CallManager::QueryRegistration() {
    return RegisterAs(UA_REG_QUERY);
}

bool CallManager::IsRinging() {
    StackHold hold(lock_);
    // False when the manager does not run or no call exists.
    return hold && dialog_ && uaDlgGetState(dialog_) == UA_STATE_INCOMING;
}

std::string CallManager::TickCallTimer() {
    StackHold hold(lock_);
    // Taken under the lock because StartMedia resets timer_ from the event path.
    return timer_.Tick();
}

std::string CallManager::DialledUri() {
    StackHold hold(lock_);
    // Returns a copy taken under the lock.
    return dialledUri_;
}
