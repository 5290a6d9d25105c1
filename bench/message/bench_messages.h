// Message texts the message benchmarks parse.
#pragma once

#include <string>

// A realistic INVITE with an SDP offer, about 1 kB.
std::string benchInvite();
// A request of exactly size bytes made mostly of short header lines (thousands for 20 kB).
std::string benchManyLines(size_t size);
