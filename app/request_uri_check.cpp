/*
 * Decides whether a typed request URI may be dialled and posts a message box for each refusal.
 */
#include "app/request_uri_check.h"

#include "message/sip_url.h"

bool requestUriCheck(const std::string& uri, MessageBoxes& messages) {
    if (uri.empty()) {
        messages.PostMessageBox("Request URI Empty!!");
        return false;
    }
    // The parse is only a test, and the parsed URL is freed at once.
    if (SipURL* url = sipURLNewFromTxt(uri.c_str())) {
        sipURLFree(url);
        return true;
    }
    // Once SIP parsing fails, any text containing "tel" passes.
    if (uri.find("tel") != std::string::npos) return true;
    messages.PostMessageBox("Please input Correct Request URI!");
    return false;
}
