/*
 * Runs the phone without a window in one loop on the thread that calls Run. Run starts PhoneApp
 * with this object as both window and message sink, then polls an eventfd and the input
 * descriptor. Other threads queue call events under eventsLock_ and write to the eventfd; Stop
 * sets stop_ and writes to it as well. Each wake drains the queue, fires due timers and serves
 * whole input lines as commands. Call state, the pending auto-answer and the call clock are used
 * only from that loop, while the registration text comes through the status sink under its own
 * lock.
 */
#include "app/headless/headless_phone.h"

#include "app/phone_app.h"
#include "cx/cx_log.h"
#include "media/audio_backend_file.h"
#include "media/audio_backend_null.h"
#include "media/audio_backend_portaudio.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// AudioChoice::Default breaks out of the switch to the PortAudio device, and so does any value the
// switch does not name.
std::unique_ptr<AudioBackend> backendFor(const HeadlessOptions& options) {
    switch (options.audio) {
    case AudioChoice::Null:
        return audioBackendNullNew();
    case AudioChoice::File:
        return audioBackendFileNew(options.audioIn, options.audioOut);
    case AudioChoice::Default:
        break;
    }
    return audioBackendPortAudioNew();
}

// Whether address:port can be bound for UDP right now (the SIP port is free).
bool udpPortFree(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // An empty or unparsable address falls back to INADDR_ANY, which probes the port on every IPv4
    // interface.
    if (address.empty() || inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) sa.sin_addr.s_addr = INADDR_ANY;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // When no socket can be made, the port is reported as free. StartPhone then gives the generic
    // failure message rather than the port-in-use one.
    if (fd < 0) return true;
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return free;
}

// Maps the number the media manager reports for the current codec to a display name. Any other
// number reads "none".
const char* codecName(int codec) {
    switch (codec) {
    case 0:
        return "PCMU (G.711 u-law)";
    case 8:
        return "PCMA (G.711 a-law)";
    case 24:
        return "G729";
    default:
        return "none";
    }
}

} // namespace

// eventfd can fail and leave wake_ at -1. Run checks for that before it starts anything.
HeadlessPhone::HeadlessPhone(const HeadlessOptions& options, HeadlessConsole& console)
    : options_(options), console_(console), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// PhoneApp's Exit does nothing once it has run, so this call is harmless after Run's own Exit. It
// only acts when Run did not reach its end.
HeadlessPhone::~HeadlessPhone() {
    if (app_) app_->Exit();
    app_.reset();
    if (wake_ >= 0) close(wake_);
}

// Uses only an atomic store and write(2), both usable from a signal handler. The eventfd write
// wakes poll at once instead of waiting for the next timeout; a failed write is ignored because
// stop_ is still seen on the next wake.
void HeadlessPhone::Stop() {
    stop_.store(true);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
}

// Can be called off the loop thread. The lock covers only the queue; the wake write comes after it
// is released.
void HeadlessPhone::PostCallEvent(CallEvent event) {
    {
        std::lock_guard<std::mutex> hold(eventsLock_);
        events_.push_back(event);
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
}

// The title is dropped; only the text reaches the console, as a message.
void HeadlessPhone::PostMessageBox(const std::string& text, const std::string&) {
    console_.Message(text);
}

void HeadlessPhone::OnStatusLine(const char* text) {
    console_.Status(text);
    // The registration's state as the status lines tell it, for the status command.
    const std::string line = text;
    // Only these four lines change the state. "Registration done" gives registered, "Registration
    // fail" gives failed, and the other two give registering. Every other status line leaves it as
    // it was.
    if (line == "Now registering" || line == "Need authentication" || line == "Registration done" ||
        line == "Registration fail") {
        std::lock_guard<std::mutex> hold(registrationLock_);
        registration_ = line == "Registration done" ? "registered"
                        : line == "Registration fail" ? "failed"
                                                      : "registering";
    }
}

int HeadlessPhone::StartPhone() {
    PhoneAppOptions appOptions;
    appOptions.settingsPath = options_.configPath;
    appOptions.soundDir = options_.soundDir;
    appOptions.backend = backendFor(options_);
    appOptions.statusSink = [this](const char* text) { OnStatusLine(text); };
    appOptions.localIp = options_.localIp;
    // A port of -1 (no --port) becomes 0, which PhoneApp reads as "use the settings' port".
    appOptions.localPort = options_.port > 0 ? options_.port : 0;
    // Standard output carries status lines and replies: the trace goes to its file only.
    appOptions.traceSinks = CX_LOG_FILE;
    appOptions.traceFile = options_.logFile;
    app_ = std::make_unique<PhoneApp>(std::move(appOptions));
    app_->Start();
    if (app_->StartPhone(*this, *this) == 0) return 0;

    // On failure, the address and port are resolved the same way the overrides resolve them. A UDP
    // bind probe then tells a busy SIP port apart from other start failures, which the status
    // lines explain.
    const PhoneSettings& settings = app_->Settings();
    const std::string address = options_.localIp.empty() ? settings.Local_IP : options_.localIp;
    const int port = options_.port > 0 ? options_.port : settings.Local_Port;
    if (!udpPortFree(address, port))
        console_.Message("cannot start: the SIP port " + std::to_string(port) + " on " +
                         (address.empty() ? std::string("any address") : address) + " is in use");
    else
        console_.Message("cannot start: the user agent or the media could not start (see the status lines)");
    return -1;
}

// Returns 2 when the eventfd or the phone failed to start. Every other end, including a poll
// error, exits the app and returns 0.
int HeadlessPhone::Run(int input) {
    if (wake_ < 0) {
        console_.Message(std::string("cannot start: eventfd: ") + std::strerror(errno));
        return 2;
    }
    if (StartPhone() != 0) return 2;
    console_.Reply("dorvex ready (type help)");

    bool inputOpen = true;
    std::string pending;
    nextTick_ = Clock::now() + std::chrono::seconds(1);
    while (!stop_.load()) {
        // After end of input the second descriptor is -1, which poll ignores. With --stay, only
        // the eventfd and the timers wake the loop from then on.
        pollfd fds[2] = {{wake_, POLLIN, 0}, {inputOpen ? input : -1, POLLIN, 0}};
        int ready = poll(fds, 2, WaitMs());
        // EINTR from a signal falls through, so stop_ is checked at the top of the next pass.
        if (ready < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            // Reading the eventfd resets its counter. Without this read, POLLIN would stay set and
            // poll would return at once on every pass.
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(wake_, &count, sizeof count);
        }
        // Events and timers are handled on every wake, whichever descriptor woke poll and also
        // after a timeout.
        TakeEvents();
        OnTimers();
        // POLLHUP and POLLERR also lead to a read. That read returns 0 or an error, which ends
        // input below.
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;

        char buffer[4096];
        ssize_t n = read(input, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n > 0) pending.append(buffer, static_cast<size_t>(n));
        size_t newline;
        bool quit = false;
        // Complete lines are served in order, and a quit leaves the rest unprocessed. A partial
        // line stays in pending until its line feed arrives.
        while (!quit && (newline = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            quit = !Serve(line);
        }
        if (quit) break;
        // A read error other than EINTR or EAGAIN is treated like end of input.
        if (n <= 0) {
            // End of input: a last line without its line feed still counts.
            if (!pending.empty() && !Serve(pending)) break;
            pending.clear();
            inputOpen = false;
            if (!options_.stay) break;
        }
    }
    app_->Exit();
    console_.Reply("bye");
    return 0;
}

// Sleeps until the next one-second tick or the auto-answer time, whichever comes first.
// duration_cast truncates to whole milliseconds, so one is added to avoid waking just before the
// deadline and spinning: 999.6 ms left gives 999 + 1 = 1000. A deadline already past gives 0.
int HeadlessPhone::WaitMs() const {
    Clock::time_point due = nextTick_;
    if (answerPending_ && answerAt_ < due) due = answerAt_;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms) + 1;
}

// Pops one event at a time and handles it with the lock released, so posting threads never wait on
// OnCallEvent. Events posted meanwhile are taken in the same pass.
void HeadlessPhone::TakeEvents() {
    for (;;) {
        CallEvent event;
        {
            std::lock_guard<std::mutex> hold(eventsLock_);
            if (events_.empty()) return;
            event = events_.front();
            events_.pop_front();
        }
        OnCallEvent(event);
    }
}

void HeadlessPhone::OnCallEvent(CallEvent event) {
    switch (event) {
    case CM_NOTIFY_RINGING:
        state_ = State::Ringing;
        // An autoAnswerSeconds of -1 (no --auto-answer) leaves the call ringing. A value of 0
        // answers it on the next timer pass.
        if (options_.autoAnswerSeconds >= 0) {
            answerPending_ = true;
            answerAt_ = Clock::now() + std::chrono::seconds(options_.autoAnswerSeconds);
        }
        break;
    case CM_NOTIFY_DIALING:
        state_ = State::Dialing;
        break;
    case CM_NOTIFY_CONNECTED:
        state_ = State::InCall;
        answerPending_ = false;
        callTime_ = "00:00:00";
        // Restarting the tick counts the first second from the connect rather than from the last
        // idle tick.
        nextTick_ = Clock::now() + std::chrono::seconds(1);
        break;
    case CM_NOTIFY_RELEASED:
        state_ = State::Idle;
        answerPending_ = false;
        break;
    }
}

void HeadlessPhone::OnTimers() {
    const Clock::time_point now = Clock::now();
    // The call is answered only if it is still ringing, since the caller may have given up before
    // the delay ran out.
    if (answerPending_ && now >= answerAt_) {
        answerPending_ = false;
        if (app_->Calls()->IsRinging()) {
            state_ = State::Answering;
            app_->Calls()->Answer();
        }
    }
    if (now >= nextTick_) {
        // Like the window's clock: the call time advances once a second while a call is up.
        if (state_ == State::InCall) callTime_ = app_->Calls()->TickCallTimer();
        // Adding one second keeps a steady cadence. If the loop fell more than a second behind,
        // the tick restarts from now instead of firing once per missed second: nextTick_ 10.0 s
        // and now 13.5 s give 11.0, which is still behind, so it becomes 14.5.
        nextTick_ += std::chrono::seconds(1);
        if (nextTick_ < now) nextTick_ = now + std::chrono::seconds(1);
    }
}

// A line that does not parse gets an error reply and the loop carries on. Only quit returns false,
// and it never reaches Execute.
bool HeadlessPhone::Serve(const std::string& line) {
    HeadlessCommand command;
    std::string error;
    if (!parseHeadlessCommand(line, command, error)) {
        console_.Reply("error: " + error);
        return true;
    }
    if (command.verb == HeadlessVerb::Quit) return false;
    Execute(command);
    return true;
}

// Replies "dial: ok" for 0 and, for example, "dial: refused (-1)" for anything else.
void HeadlessPhone::ReplyResult(const char* what, int result) {
    if (result == 0)
        console_.Reply(std::string(what) + ": ok");
    else
        console_.Reply(std::string(what) + ": refused (" + std::to_string(result) + ")");
}

void HeadlessPhone::Execute(const HeadlessCommand& command) {
    // app_ and its call manager exist here because Execute only runs after StartPhone succeeded
    // and before Run calls Exit.
    CallManager& calls = *app_->Calls();
    switch (command.verb) {
    case HeadlessVerb::None:
    case HeadlessVerb::Quit:
        break;
    case HeadlessVerb::Dial: {
        int result = calls.Dial(command.uri);
        // As the dial dialog does: the URI joins the history whatever the dial gave.
        app_->Settings().AddHistory(command.uri);
        ReplyResult("dial", result);
        break;
    }
    case HeadlessVerb::Answer:
        // State moves to Answering only if a call is ringing. Clearing the pending answer keeps
        // the timer from answering the call a second time.
        if (calls.IsRinging()) state_ = State::Answering;
        answerPending_ = false;
        ReplyResult("answer", calls.Answer());
        break;
    case HeadlessVerb::Reject:
        answerPending_ = false;
        ReplyResult("reject", calls.Reject());
        break;
    case HeadlessVerb::HangUp:
        answerPending_ = false;
        ReplyResult("hangup", calls.HangUp());
        break;
    case HeadlessVerb::Cancel:
        ReplyResult("cancel", calls.Cancel());
        break;
    case HeadlessVerb::Register:
        ReplyResult("register", calls.Register());
        break;
    case HeadlessVerb::Unregister:
        ReplyResult("unregister", calls.Unregister());
        break;
    case HeadlessVerb::Query:
        ReplyResult("query", calls.QueryRegistration());
        break;
    case HeadlessVerb::Key:
        ReplyResult("key", app_->Media()->PlayKeyTone(command.key));
        break;
    case HeadlessVerb::Reset:
        answerPending_ = false;
        // Reset restarts the call manager with the same settings. Any timed auto-answer is dropped
        // first, since the ringing call does not survive the restart.
        ReplyResult("reset", app_->Reset(*this, *this));
        break;
    case HeadlessVerb::Status:
        console_.Reply(StatusReport());
        break;
    case HeadlessVerb::Help:
        console_.Reply(headlessCommandHelp());
        break;
    }
}

std::string HeadlessPhone::StatusReport() {
    // kStates is indexed by State's numeric value, so it follows the order of State's members; a
    // new state needs an entry at the same position.
    static const char* const kStates[] = {"idle", "dialing", "ringing", "answering", "in call"};
    std::string registration;
    {
        std::lock_guard<std::mutex> hold(registrationLock_);
        registration = registration_;
    }
    // The codec is looked up only during a call; otherwise the report shows "none".
    const bool inCall = state_ == State::InCall;
    return std::string("state: ") + kStates[static_cast<int>(state_)] + "\nregistration: " + registration +
           "\ncodec: " + (inCall ? codecName(app_->Media()->Codec()) : "none") + "\ncall time: " + callTime_;
}
