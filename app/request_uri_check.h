// The check of a request URI the user typed before it is dialled.
#pragma once

#include "app/platform/message_box.h"

#include <string>

// True when uri can be dialled: it parses as a SIP URL, or it holds "tel" anywhere. The whole text
// is checked, however long. An empty URI posts "Request URI Empty!!", any other refusal "Please
// input Correct Request URI!".
bool requestUriCheck(const std::string& uri, MessageBoxes& messages);
