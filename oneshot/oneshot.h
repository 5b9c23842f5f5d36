// The one-shot look-up of the native zem: "zem [OPTIONS] WORD...". Searches
// the dictionary, prints the hits to standard output in UTF-8, best first,
// and returns the exit code: 0 found, 1 nothing found, 2 an error.
#pragma once

namespace zem {
namespace oneshot {

// Returned instead of an exit code: the arguments ask for the search
// screen ("zem --file-order"), which the caller then runs.
constexpr int kRunScreen = -1;

int OneShotMain(int argc, char** argv);

}  // namespace oneshot
}  // namespace zem
