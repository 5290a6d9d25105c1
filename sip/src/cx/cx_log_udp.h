// The trace log's UDP sink: every log line is sent as one datagram holding the line and its NUL.
#pragma once

#include <cstdint>

// Switches the sink on towards host and port, taking a reference on the socket layer. -1 when there is
// no log, the sink is already on, or the socket or the address cannot be made; else 0.
int cxLogToUdp(const char* host, uint16_t port);
// Switches the sink off and gives back the socket-layer reference; 0 (also when it was off).
int cxLogStopUdp();
