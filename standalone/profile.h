// zem's look-up profile.
#pragma once
#include "lookup/profile.h"

namespace zem {
extern const LookupProfile StandaloneProfile;
}
