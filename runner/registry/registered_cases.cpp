// TESTRUN_CASE's registry: filled by static constructors before main(), read
// once when the run starts.
#include "runner/registry/registered_cases.hpp"

#include <deque>
#include <string>
#include <type_traits>
#include <variant>

#include <testrun/detail/registration.hpp>

#include "runner/capture/failure.hpp"
#include "runner/capture/threads.hpp"
#include "runner/registry/case_order.hpp"
#include "runner/run/test_main.hpp"

namespace runner {

namespace {

// The build fails if the body type registered through the public header differs from what the
// runner calls.
static_assert(std::is_same_v<testrun::detail::CaseResult, BodyResult>,
              "a registered body must be what the runner calls");

// What "TESTRUN_CASE(" puts before a case's name.
constexpr std::size_t kCaseMacroLength = sizeof("TESTRUN_CASE(") - 1;

struct CaseStore {
    std::vector<TestEntry> entries;
    std::deque<std::string> texts;  // a deque never moves what it holds

    // This returns a view into the copy kept in the deque. Adding at a deque's end does not move
    // earlier elements, so views handed out before stay valid.
    std::string_view keep(std::string_view text) { return texts.emplace_back(text); }
};

// Built on first use: registrations run before main(), in no fixed order.
CaseStore& store() {
    // A function-local static is built on the first call, whichever registration comes first.
    static CaseStore instance;
    return instance;
}

TestKind kind_of(testrun::TestKind kind) {
    switch (kind) {
    case testrun::TestKind::Unit: return TestKind::Unit;
    case testrun::TestKind::Integration: return TestKind::Integration;
    case testrun::TestKind::Doc: return TestKind::Doc;
    case testrun::TestKind::Unknown: break;
    }
    return TestKind::Unknown;
}

}  // namespace

// The caller gets a copy of the entries.
std::vector<TestEntry> registered_cases() { return store().entries; }

}  // namespace runner

namespace testrun {

namespace detail {

void register_case(const CaseDeclaration& declaration) {
    runner::CaseStore& store = runner::store();
    const CaseAttributes& attributes = declaration.attributes;
    runner::TestEntry entry;
    entry.name = store.keep(declaration.name);
    entry.ignore = attributes.ignore;
    if (attributes.ignore_reason) entry.ignore_message = store.keep(*attributes.ignore_reason);
    entry.source_path = store.keep(declaration.where.file_name());
    entry.start_line = declaration.where.line();
    // The column is shifted past the 13 characters of "TESTRUN_CASE(". For example, column 1 and
    // the name "adds" give start_col 14 and end_col 18.
    entry.start_col = declaration.where.column() + runner::kCaseMacroLength;
    entry.end_line = entry.start_line;
    entry.end_col = entry.start_col + entry.name.size();
    // An expected panic message takes precedence over a plain should_panic.
    if (attributes.expected_panic) {
        entry.should_panic = runner::ShouldPanic::with_expected(store.keep(*attributes.expected_panic));
    } else if (attributes.should_panic) {
        entry.should_panic = runner::ShouldPanic::yes();
    }
    entry.test_kind = runner::kind_of(attributes.kind);
    entry.body = declaration.body;
    store.entries.push_back(entry);
}

}  // namespace detail

void run_registered_cases() {
    runner::set_current_thread_name("main");
    auto sorted = runner::sorted_by_name(runner::registered_cases());
    if (const auto* duplicate = std::get_if<runner::DuplicateCase>(&sorted)) {
        runner::fatal_runner_error(runner::duplicate_case_message(*duplicate));
    }
    // The pointers below point into entries, which stays alive until test_main returns.
    const auto& entries = std::get<std::vector<runner::TestEntry>>(sorted);
    std::vector<const runner::TestEntry*> cases;
    cases.reserve(entries.size());
    for (const runner::TestEntry& entry : entries) cases.push_back(&entry);
    runner::test_main(cases);
}

}  // namespace testrun
