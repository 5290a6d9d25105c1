// The call manager: the one bridge between the phone window, the user-agent library and the media
// side. It starts and stops the user agent with the settings, owns the user-agent objects, the one
// current call and the local and remote session descriptions, pumps user-agent events on a worker
// thread, turns call-state changes into status lines, sounds, media start and stop and posted window
// events, and carries out the user's call commands.
//
// Threads: the window thread calls Start, Stop, the commands and TickCallTimer; OnUaEvent runs on the
// worker (events from the network) or inside a command on the window thread (state changes the
// command reports itself). Everything is serialised by the stack lock (sipTxStackLock), which the
// call manager uses as its own: the user agent runs its callback under it, and every command and the
// call timer take it. The worker waits for the network without it. Stop is never called from inside
// OnUaEvent (it refuses there).
#pragma once

#include "app/call_media.h"
#include "app/call_timer.h"
#include "app/phone_settings.h"
#include "app/platform/message_box.h"
#include "app/platform/phone_window.h"
#include "cx/cx_log.h"
#include "cx/cx_mutex.h"
#include "sdp/sdp_sess.h"
#include "transaction/sip_transport_cfg.h"
#include "ua/ua_sdp.h"

#include <atomic>
#include <string>
#include <thread>

struct UaUser;
struct UaCfg;
struct UaMgr;
struct UaDlg;
struct UaMsg;

class CallManager {
  public:
    // What this phone offers and accepts by default: u-law, a-law and G.729, the codecs the media side
    // plays. The settings' codec list narrows it.
    static constexpr int kCodecMask = UA_CODEC_PCMU | UA_CODEC_PCMA | UA_CODEC_G729;
    // Trace log of the user agent: standard output and file, level 99.
    static constexpr int kTraceSinks = CX_LOG_STDOUT | CX_LOG_FILE;
    static constexpr int kTraceLevel = 99;

    // traceFile: the trace file of the run (traceFileName of the application's start time), used at
    // every start; a path of 64 characters or more leaves the file sink out.
    explicit CallManager(std::string traceFile);
    // Stops the call manager when it still runs.
    ~CallManager();
    CallManager(const CallManager&) = delete;
    CallManager& operator=(const CallManager&) = delete;

    // Starts the user agent with the settings (the settings' Local_Host is the user's local host,
    // Local_IP when empty) and the worker. The four objects are borrowed until Stop. 0; -1 when this
    // or another call manager runs, or when the user agent cannot start.
    int Start(CallMedia& media, PhoneSettings& settings, PhoneWindow& window, MessageBoxes& messages);
    // Lets the worker leave its loop and joins it, then releases the call, frees the user-agent
    // objects and ends the user agent. Returns at once, whatever the network does. 0; -1 when called
    // from inside OnUaEvent.
    int Stop();
    bool Running() const { return running_.load(); }
    // Where the user agent's trace log goes from the next Start: sinks (CxLogSink bits) and file.
    void SetTraceOutput(int sinks, std::string path);

    // The user's commands. Results: the user agent's, or -1 for a refused command (with a status line)
    // or when the call manager does not run.
    int Dial(const std::string& uri);
    int Cancel();
    int Disconnect();
    int Answer();
    int Reject();
    int HangUp();
    int Register();
    int Unregister();
    int QueryRegistration();
    // True while the current call is an incoming one waiting for the answer.
    bool IsRinging();
    // One second more of the call that is up: "hh:mm:ss".
    std::string TickCallTimer();
    // The request URI of the last outgoing call.
    std::string DialledUri();

    // Accepts a URI the user typed: a SIP URL, or a text holding "tel". Refusals post a message box.
    bool CheckRequestUri(const std::string& uri);
    // Starts the call's media towards the peer of remote. 0; -1 without remote, while media runs or
    // without a common codec; a failure of the address look-up is returned as it is.
    int StartMedia(const SdpSess* remote);
    // Ends the current call locally: status line, window event, media stopped, dialog given back to
    // the user agent, session descriptions freed. 0.
    int ReleaseCall();
    // The user agent's event callback, with the call manager that runs.
    void OnUaEvent(int kind, UaMsg* message);

  private:
    static void OnUaEventCB(int kind, UaMsg* message);
    // True on a thread that is inside OnUaEvent.
    static bool InsideEvent();
    void OnCallState(UaDlg* dlg, int state, UaMsg* message, const SdpSess* sdp);
    void OnIncoming(UaDlg* dlg, const SdpSess* sdp);
    void FillTransportCfg();
    void BuildUserAgent();
    void Post(CallEvent event);
    void FreeSdp(SdpSess*& sdp);
    int RegisterAs(int type);

    std::string traceFile_;
    int traceSinks_ = kTraceSinks;
    std::string dialledUri_;
    std::thread worker_;
    SipTransportCfg transportCfg_{};
    SdpSess* localSdp_ = nullptr;
    SdpSess* remoteSdp_ = nullptr;
    UaUser* user_ = nullptr;
    UaCfg* cfg_ = nullptr;
    UaMgr* mgr_ = nullptr;
    UaDlg* dialog_ = nullptr;
    std::atomic<bool> running_{false};
    CallTimer timer_;
    int codecMask_ = kCodecMask; // from the settings' codec list, at Start

    CallMedia* media_ = nullptr;
    PhoneSettings* settings_ = nullptr;
    PhoneWindow* window_ = nullptr;
    MessageBoxes* messages_ = nullptr;
    CxMutex* lock_ = nullptr; // the stack lock, while the user agent runs
};
