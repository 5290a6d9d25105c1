// The call manager's side of the user agent's events: call-state changes, media start and release.
#include "app/call_manager.h"
#include "cx/debug_print.h"
#include "sdp/sdp_text.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg.h"
#include "ua/ua_msg.h"
#include "ua/ua_result.h"
#include "ua/ua_sdp.h"

namespace {

// The media codec of a codec choice, and the line that announces it; -1 for no codec the media side
// plays.
struct MediaChoice {
    int codec;
    const char* line;
};

// Maps the user agent's codec bit (the 1, 2 and 16 used in codec_list) to the media codec number.
// For example, choice 16 gives codec 24. Anything else, including UA_CODEC_NONE, gives -1.
MediaChoice mediaChoice(int choice) {
    switch (choice) {
    case 1:
        return {0, "Select G.711 u-Law codec"};
    case 2:
        return {8, "Select G.711 a-Law codec"};
    case 16:
        return {24, "Select G.729 codec"};
    default:
        return {-1, "No common codec, fail to start media"};
    }
}

// OnUaEvent runs on this thread (nested when a command's own state change re-enters it).
thread_local int t_eventDepth = 0;

} // namespace

bool CallManager::InsideEvent() {
    return t_eventDepth > 0;
}

// Message SDP, dialog and state are read first, but only UA_MSG_CALL_STATE events go further. The
// depth is counted rather than flagged, so a nested return does not clear an outer one that Stop
// must still see.
void CallManager::OnUaEvent(int kind, UaMsg* message) {
    const SdpSess* sdp = uaMsgContainSDP(message) ? uaMsgGetSdp(message) : nullptr;
    UaDlg* dlg = uaMsgGetDlg(message);
    const int state = uaDlgGetState(dlg);
    if (kind != UA_MSG_CALL_STATE) return;
    ++t_eventDepth;
    OnCallState(dlg, state, message, sdp);
    --t_eventDepth;
}

void CallManager::OnCallState(UaDlg* dlg, int state, UaMsg* message, const SdpSess* sdp) {
    // Events for a dialog other than dialog_, such as a second incoming call refused busy, are
    // only logged.
    const bool current = dlg && dlg == dialog_;
    switch (state) {
    case UA_STATE_IDLE:
        DebugPrint("idle state");
        break;
    case UA_STATE_DIALING:
        DebugPrint("dialing state");
        if (current) Post(CM_NOTIFY_DIALING);
        break;
    case UA_STATE_PROCEEDING:
        DebugPrint("proceeding state");
        break;
    case UA_STATE_ALERTING:
        DebugPrint("peer is alerting...");
        if (current) media_->PlayRingBack();
        break;
    case UA_STATE_BUSY:
    case UA_STATE_REJECTED:
        DebugPrint(state == UA_STATE_BUSY ? "peer is busy" : "call rejceted");
        if (current) {
            // ReleaseCall does not stop sounds, so the busy tone keeps looping after the call is
            // released.
            media_->PlayBusy();
            ReleaseCall();
        }
        break;
    case UA_STATE_CANCEL:
        if (current) media_->StopSound();
        DebugPrint("cancel state");
        break;
    case UA_STATE_CONNECTED:
        DebugPrint("call connected");
        if (!current) break;
        // A connect message's SDP replaces the stored copy. Without one, the offer kept by
        // OnIncoming is used. StartMedia refuses while media is active, so a repeated connect does
        // not restart media.
        if (sdp) {
            FreeSdp(remoteSdp_);
            remoteSdp_ = sdpSessDup(sdp);
        }
        if (remoteSdp_)
            StartMedia(remoteSdp_);
        else
            DebugPrint("No remote SDP, fail to start media");
        break;
    case UA_STATE_DISCONNECTED:
        if (current) {
            media_->StopSound();
            ReleaseCall();
        }
        break;
    case UA_STATE_INCOMING:
        OnIncoming(dlg, sdp);
        break;
    case UA_STATE_ACCEPTED:
        DebugPrint("incoming call accepted");
        break;
    case UA_STATE_REGISTERING:
        DebugPrint("Now registering");
        break;
    case UA_STATE_NEED_AUTH:
        DebugPrint("Need authentication");
        break;
    case UA_STATE_REGISTERED: {
        DebugPrint("Registration done");
        char contact[256] = {};
        // length goes in as the buffer size, 256, and comes back as the contact's length.
        int length = sizeof contact;
        if (uaMsgGetRspContactAddr(message, contact, &length) == 0) {
            // A text that did not fit leaves the buffer untouched: the line is empty then.
            DebugPrint(length < static_cast<int>(sizeof contact) ? contact : "");
        } else {
            DebugPrint("No Contact URLs");
        }
        break;
    }
    case UA_STATE_REG_FAILED:
        DebugPrint("Registration fail");
        break;
    default:
        DebugPrint("WARNING! Unknown State");
        break;
    }
}

// While a call exists, a new one is answered 486 and freed. An offer with no playable codec is
// answered 488 and freed. Only after both checks does dlg become current, with a copy of its SDP
// kept until ReleaseCall frees it.
void CallManager::OnIncoming(UaDlg* dlg, const SdpSess* sdp) {
    if (dialog_) {
        // One call at a time: the user agent reports the refusal as a rejected dialog that is not
        // current.
        uaDlgAnswer(dlg, UA_BUSY_HERE, 486, nullptr);
        uaDlgFree(dlg);
        return;
    }
    if (sdp && uaSDPGetFirstAcceptCodec(sdp, codecMask_) == UA_CODEC_NONE) {
        // An offer without any codec this phone plays cannot be answered.
        DebugPrint("No common codec, incoming call refused");
        uaDlgAnswer(dlg, UA_REJECT_CALL, 488, nullptr);
        uaDlgFree(dlg);
        return;
    }
    DebugPrint("New incoming call...alerting");
    dialog_ = dlg;
    if (sdp) {
        FreeSdp(remoteSdp_);
        remoteSdp_ = sdpSessDup(sdp);
    }
    media_->PlayRing();
    Post(CM_NOTIFY_RINGING);
}

int CallManager::StartMedia(const SdpSess* remote) {
    if (!remote || !media_ || media_->Active()) return -1;
    char address[32] = {};
    // The peer address must fit the 32-byte buffer; a look-up failure is returned unchanged.
    if (const int result = uaSDPGetDestAddress(remote, address, sizeof address); result != 0) return result;
    const int port = uaSDPGetAudioPort(remote);
    const MediaChoice choice = mediaChoice(uaSDPGetFirstAcceptCodec(remote, codecMask_));
    DebugPrint(choice.line);
    if (choice.codec < 0) return -1;

    // Order matters: the timer restarts, the active flag is set, ring-back is stopped, and then
    // codec, RTP and audio start before the window is told the call is connected.
    timer_.Reset();
    media_->SetActive(true);
    media_->StopSound();
    media_->SetCodec(choice.codec);
    media_->OpenRtp(address, port, choice.codec);
    media_->StartAudio(choice.codec);
    Post(CM_NOTIFY_CONNECTED);
    return 0;
}

// Always posts CM_NOTIFY_RELEASED and returns 0. Media stops only when active, and the dialog goes
// back to the user agent. A second call in a row only posts the event again.
int CallManager::ReleaseCall() {
    DebugPrint("call disconnected");
    Post(CM_NOTIFY_RELEASED);
    if (media_ && media_->Active()) {
        media_->StopMedia();
        media_->SetActive(false);
    }
    if (dialog_) {
        uaDlgRelease(dialog_);
        dialog_ = nullptr;
    }
    FreeSdp(localSdp_);
    FreeSdp(remoteSdp_);
    return 0;
}
