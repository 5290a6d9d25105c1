// The realistic messages the parser comparison runs on.
#pragma once

#include <string>
#include <vector>

struct CompareMessage {
    std::string name;
    std::string text;
    std::string callId; // what every parser must read back
};

// INVITE with SDP, 200 OK with Record-Route and two Vias, 180, REGISTER with Authorization, 401 with
// WWW-Authenticate, BYE: one call and one registration as baresip and kamailio exchange them.
const std::vector<CompareMessage>& compareMessages();
