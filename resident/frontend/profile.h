// zemtsr's look-up profile.
#pragma once
#include "lookup/profile.h"

namespace zem {
extern const LookupProfile ResidentProfile;
// The two hidden swap files of the disk store.
extern const char kSwapFileName[];
extern const char kSwapTempName[];
}
