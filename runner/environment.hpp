// Reading environment variables as text.
//
// The runner reads each variable at a fixed moment. Code that reads takes an
// Environment so that tests can hand it a fixed set of variables.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value, or nothing when it is unset or not valid UTF-8.
    virtual std::optional<std::string> text(std::string_view name) const = 0;
};

// The process's own environment.
class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> text(std::string_view name) const override;
};

// A fixed set of variables, for tests.
class MapEnvironment final : public Environment {
public:
    MapEnvironment() = default;
    MapEnvironment(std::initializer_list<std::pair<const std::string, std::string>> vars) : vars_(vars) {}
    void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
    std::optional<std::string> text(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace runner
