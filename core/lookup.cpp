/*
 * Defines the global LookupState object, which lives as long as the program.
 */
#include "core/lookup.h"

namespace zem {
LookupState Lookup;
}
