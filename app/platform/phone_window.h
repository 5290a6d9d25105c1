// The phone window as the call manager sees it: one enumeration of call events, posted from any
// thread. A post hands the event over and returns at once; the window handles it later on its own
// thread, in posting order. The poster never waits for the window.
#pragma once

enum CallEvent {
    CM_NOTIFY_RINGING = 0,   // an incoming call is alerting
    CM_NOTIFY_DIALING = 1,   // the outgoing call has been started
    CM_NOTIFY_CONNECTED = 2, // the call is up and media has started
    CM_NOTIFY_RELEASED = 3,  // the call has been released locally
};

class PhoneWindow {
  public:
    virtual ~PhoneWindow() = default;
    // Queues event for the window thread; callable from any thread, never blocks on the window.
    virtual void PostCallEvent(CallEvent event) = 0;
};
