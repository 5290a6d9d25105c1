// Library-internal: the owned texts of the records (malloc'ed copies, null for none).
#pragma once

#include "adt/c_str.h"

#include <cstdlib>

// Stores a copy of text in field (null clears), releasing the copy it replaces. 0; -1 when the copy
// cannot be made (the field is then left as it was).
inline int uaTextSet(char*& field, const char* text) {
    char* copy = nullptr;
    if (text && !(copy = cStrDup(text))) return -1;
    std::free(field);
    field = copy;
    return 0;
}
