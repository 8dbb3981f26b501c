/*
 * Writes the line that ends a run. Whether the run passed depends only on the failed count, and
 * the counts text follows the verdict as a third, plain piece.
 */
#include "runner/console/summary.hpp"

#include "runner/console/report_text.hpp"

namespace runner {

IoStatus write_summary(Terminal& terminal, const RunTally& tally, bool use_color) {
    // A run with ignored cases and no failures still reads "ok".
    const bool ok = tally.failed == 0;
    const std::string counts = summary_counts_text(tally);
    return terminal.write_pieces({{"\ntest result: ", {}},
                                  {ok ? "ok" : "FAILED", ok ? Color::Green : Color::Red},
                                  {counts, {}}},
                                 use_color);
}

}  // namespace runner
