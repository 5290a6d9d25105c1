// Building and printing token chains inside the header families.
#pragma once

#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"
#include "message/sip_token.h"

// Appends tokens behind the last one and counts them.
class SipTokenList {
  public:
    SipTokenList(SipToken** first, int* count) : count_(count), tail_(first) {
        while (*tail_)
            tail_ = &(*tail_)->next;
    }
    // False when memory runs out.
    bool add(sipText::View text);

  private:
    int* count_;
    SipToken** tail_;
};

// Writes the texts joined by separator.
void sipTokenPut(SipHdrWriter& out, const SipToken* token, char separator);
