// The summary line that ends a run in both console formats.
#pragma once

#include "runner/console/tally.hpp"
#include "runner/console/terminal.hpp"

namespace runner {

// "\ntest result: ok. 3 passed; ...; finished in 0.52s\n\n", with "ok" in
// green or "FAILED" in red.
IoStatus write_summary(Terminal& terminal, const RunTally& tally, bool use_color);

}  // namespace runner
