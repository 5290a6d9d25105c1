// The transport configuration the application hands down, by value, to the transport's start.
#pragma once

#include <cstdint>

struct SipTransportCfg {
    uint16_t port;      // SIP port; 0 means 5060 for the TCP listener (the UDP endpoint binds it as given)
    int logSinks;       // trace log sink bits (CxLogSink); 0 leaves the log off
    int logLevel;       // trace level threshold
    char logFile[64];   // log file path
    char logHost[128];  // destination host of the UDP log sink
    uint16_t logPort;   // destination port of the UDP log sink
    char localAddr[16]; // local IPv4 address in dotted form; its 16th byte is forced to NUL
};
