// Index kinds: Hide and Priority, kept in the request as the index of a word.
#pragma once

// The word of a Hide or Priority index, or null for the "none" value and anything out of range.
const char* sipHdrIndexWord(int kind, int index);
// The index of a word (trimmed, any letter case) for Hide or Priority; the "none" value when no word
// matches.
int sipHdrIndexOf(int kind, const char* word);
// The "none" value of Hide (2) or Priority (4); -1 for other kinds.
int sipHdrIndexNone(int kind);
