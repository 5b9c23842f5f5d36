// The converter's rules live with the engine, which also reads trans-de-en
// directly (core/convert.h); the tool and its tests use them from there.
#pragma once

#include "core/convert.h"

namespace zem {
namespace tools {
using namespace convert;
}  // namespace tools
}  // namespace zem
