// The codecs the user lists in the settings, as the user agent's codec mask.
#pragma once

#include "app/phone_settings.h"

// The mask of the listed codecs this phone plays: "G711 u-law" 1, "G711 a-law" 2, "G729" 16 (names
// without regard to case; others, such as "GSM", are skipped). A list without any of them gives
// fallback.
int codecListMask(const PhoneSettings& settings, int fallback);
