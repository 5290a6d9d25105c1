// Building and printing parameter chains inside the header families.
#pragma once

#include "message/sip_hdr_writer.h"
#include "message/sip_param.h"
#include "message/sip_text_view.h"

// Appends parameters behind the last one, so long chains are built in linear time.
class SipParamList {
  public:
    SipParamList(SipParam** first, int* count) : count_(count) {
        tail_ = first;
        while (*tail_)
            tail_ = &(*tail_)->next;
    }
    // Appends the parameter of a text (split at its first "=", both sides trimmed); an empty text adds
    // nothing. False when memory runs out.
    bool addText(sipText::View text);
    // Appends every ";"-separated piece of text as above.
    bool addPieces(sipText::View text, char separator = ';');

  private:
    int* count_;
    SipParam** tail_;
};

// How a printer writes a parameter without value.
enum SipParamEq {
    SIP_PARAM_EQ_ALWAYS, // "name="
    SIP_PARAM_EQ_VALUED, // "name"
};

// Writes each parameter as separator, name and, by eq, "=" and its value.
void sipParamPut(SipHdrWriter& out, const SipParam* param, char separator, SipParamEq eq);
