// TESTRUN_CASE: defines a case and registers it before main() runs.
//
//   TESTRUN_CASE(name) { ... }
//   TESTRUN_CASE(name, attribute, ...) { ... }
//
// Attributes: testrun::ignore() or testrun::ignore("why"); testrun::should_panic()
// or testrun::should_panic("text the failure must contain"); the kind,
// testrun::unit (the default), testrun::integration or testrun::doc.
//
// The compiler supplies the file and line of each case, and the column of
// TESTRUN_CASE (GCC's; Clang names the closing parenthesis), from which the
// name's columns follow: the name is taken to stand right after "TESTRUN_CASE(". At start-up the cases are sorted by
// name; two cases of one name stop the program before any case runs.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace testrun {

// How the reports class a case and which time limits apply to it.
enum class TestKind { Unit, Integration, Doc, Unknown };

struct CaseAttributes {
    bool ignore = false;
    std::optional<std::string_view> ignore_reason;
    bool should_panic = false;
    std::optional<std::string_view> expected_panic;  // a text the failure message must contain
    TestKind kind = TestKind::Unit;
};

namespace detail {

struct IgnoreAttribute {
    std::optional<std::string_view> reason;
    constexpr void apply_to(CaseAttributes& attributes) const {
        attributes.ignore = true;
        attributes.ignore_reason = reason;
    }
};

struct ShouldPanicAttribute {
    std::optional<std::string_view> expected;
    constexpr void apply_to(CaseAttributes& attributes) const {
        attributes.should_panic = true;
        attributes.expected_panic = expected;
    }
};

struct KindAttribute {
    TestKind kind;
    constexpr void apply_to(CaseAttributes& attributes) const { attributes.kind = kind; }
};

}  // namespace detail

// The case is skipped unless the run asks for ignored cases.
constexpr detail::IgnoreAttribute ignore() { return {}; }
constexpr detail::IgnoreAttribute ignore(std::string_view reason) { return {reason}; }
// The case passes only by failing (and, given a text, only when its failure
// message contains it).
constexpr detail::ShouldPanicAttribute should_panic() { return {}; }
constexpr detail::ShouldPanicAttribute should_panic(std::string_view expected) { return {expected}; }

inline constexpr detail::KindAttribute unit{TestKind::Unit};
inline constexpr detail::KindAttribute integration{TestKind::Integration};
inline constexpr detail::KindAttribute doc{TestKind::Doc};

// Runs the registered cases as the command line asks and ends the process
// with status 101 when a case failed; returns only when the status is 0.
// testrun::main's main() is just this call.
void run_registered_cases();

namespace detail {

// What a case body returns to the runner: nothing for a pass, or a failure text.
using CaseResult = std::optional<std::string>;
using CaseBody = CaseResult (*)();

template <void (*Case)()>
CaseResult run_case_body() {
    Case();
    return std::nullopt;
}

template <class... Attributes>
constexpr CaseAttributes attributes_of(const Attributes&... attributes) {
    CaseAttributes result;
    (attributes.apply_to(result), ...);
    return result;
}

struct CaseDeclaration {
    std::string_view name;
    std::source_location where;  // of the TESTRUN_CASE that declares it
    CaseAttributes attributes;
    CaseBody body;
};

// Adds a case to the process's registry; the texts are copied.
void register_case(const CaseDeclaration& declaration);

struct CaseRegistrar {
    explicit CaseRegistrar(const CaseDeclaration& declaration) { register_case(declaration); }
};

}  // namespace detail

}  // namespace testrun

#define TESTRUN_CASE(name, ...)                                                                             \
    static void testrun_case_##name();                                                                      \
    [[maybe_unused]] static const ::testrun::detail::CaseRegistrar testrun_registrar_##name{                \
        ::testrun::detail::CaseDeclaration{#name, ::std::source_location::current(),                         \
                                           ::testrun::detail::attributes_of(__VA_ARGS__),                   \
                                           &::testrun::detail::run_case_body<testrun_case_##name>}};        \
    static void testrun_case_##name()
