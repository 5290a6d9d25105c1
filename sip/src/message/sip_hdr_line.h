// One header line cut into its name and its comma-separated value elements, and the header block
// cut into such lines.
#pragma once

#include "adt/dx_str.h"

// Longest header name or value element a header grammar is given (the working limit); a line with a
// longer one still parses here but its kind's parser refuses it, so it travels as raw text.
constexpr int SIP_HDR_ELEM_MAX = 511;

struct SipHdrValue {
    char* text; // owned; blank runs reduced to one space, a leading space kept
    SipHdrValue* next;
};

struct SipHdrLine {
    char* name; // owned; null while the record holds no line; blank runs reduced to one space
    int valueCount;
    SipHdrValue* first;
    SipHdrValue* last;
    SipHdrLine* next; // the following line of the same header block
};

SipHdrLine* sipHdrLineNew();
// Frees the line, its values and every line chained behind it. Null is accepted.
void sipHdrLineFree(SipHdrLine* line);

// Fills an empty line record from one unfolded header line of length characters: a final CR is
// dropped and the text is terminated at the length (the text is modified). 1 when a name was found,
// 0 when the text has no colon (the record stays empty).
int sipHdrLineParse(char* text, int length, SipHdrLine* line);
// As sipHdrLineParse without touching the text: the line ends at length or at a NUL, whichever
// comes first; a final CR is dropped.
int sipHdrLineParseText(const char* text, int length, SipHdrLine* line);

// Appends the raw form of the line: name, ":", the value elements joined by ",", CR LF.
void sipHdrLineToTxt(const SipHdrLine* line, DxStr* out);

// Cuts a header block into lines (undoing folding) into the chain that starts at firstLine, which
// must be an empty record. 1: the block was cut (its end, an empty line, or a line without a colon
// after which nothing more is read); 0: a line feed without a carriage return before it (malformed);
// -1: the block starts with a line feed. headerLength receives the characters up to and including
// the line feed of the empty line, and is left alone when no empty line was found.
int sipHdrBlockSplit(const char* block, int* headerLength, SipHdrLine* firstLine);
