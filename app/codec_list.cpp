/*
 * Turns the settings' codec names into the user agent's codec bitmask.
 */
#include "app/codec_list.h"

#include "adt/c_str.h"

// For example, the list "g729", "GSM" gives 16, and an empty list gives fallback. Entries past
// kSlots are ignored even when CodecCount is larger.
int codecListMask(const PhoneSettings& settings, int fallback) {
    static const struct {
        const char* name;
        int bit;
    } kPlayable[] = {{"G711 u-law", 1}, {"G711 a-law", 2}, {"G729", 16}};
    int mask = 0;
    for (int i = 0; i < settings.CodecCount && i < PhoneSettings::kSlots; ++i)
        for (const auto& codec : kPlayable)
            if (cStrICmp(settings.Codec[i].c_str(), codec.name) == 0) mask |= codec.bit;
    return mask ? mask : fallback;
}
