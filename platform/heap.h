#pragma once
#include "platform/platform.h"

namespace zem {
// Sets up an empty heap over [org, end) paragraphs; called by the start-up.
void HeapInit(uint16_t org_segment, uint16_t end_segment);
}
