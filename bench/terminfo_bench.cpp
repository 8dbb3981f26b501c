// Cost of the terminal colour lookup the console reports make once per run:
// the whole lookup of TERM=xterm-256color (search, read, parse, expand),
// finding and parsing the entry alone, and one setaf expansion. Figures are
// microseconds per call, best of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "terminfo/terminal_colors.hpp"
#include "terminfo/entry.hpp"
#include "terminfo/params.hpp"
#include "terminfo/search.hpp"

namespace {

double best_microseconds(int calls, const std::function<void()>& call) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) call();
        std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / calls);
    }
    return best;
}

}  // namespace

int main() {
    const char* term = "xterm-256color";
    std::optional<terminfo::TerminfoEntry> entry =
        terminfo::find_terminfo_entry(term, terminfo::TerminfoSearch::from_process());
    if (!entry || !entry->string_at(terminfo::kSetAForeground)) {
        std::fprintf(stderr, "no %s entry with setaf here\n", term);
        return 1;
    }
    std::size_t sink = 0;
    double lookup = best_microseconds(200, [&] { sink += terminfo::lookup_terminal_colors(term)->reset.size(); });
    double find = best_microseconds(200, [&] {
        sink += terminfo::find_terminfo_entry(term, terminfo::TerminfoSearch::from_process())->strings.size();
    });
    const std::string setaf = *entry->string_at(terminfo::kSetAForeground);
    double expand = best_microseconds(100000, [&] {
        const terminfo::CapabilityParam param[] = {std::int32_t{200}};
        sink += terminfo::expand_capability(setaf, param).size();
    });
    std::printf("lookup_terminal_colors(%s): %8.2f us\n", term, lookup);
    std::printf("  find and parse the entry:         %8.2f us\n", find);
    std::printf("  expand setaf for colour 200:      %8.2f us\n", expand);
    return sink == 0;
}
