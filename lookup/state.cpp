/*
 * Holds the one settings record that the look-up code shares.
 */
#include "lookup/state.h"

namespace zem {
LookupState Lookup;
}
