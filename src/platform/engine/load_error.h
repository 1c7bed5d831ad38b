// What went wrong loading a file: the file, the JSON pointer, what was expected and what was found; and
// Result<T>, a value or the errors that kept it from being made.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace df {

struct LoadError {
    std::string file;     // as shown to people, e.g. "assets/scenes/Demo.json"
    std::string location; // an RFC 6901 pointer ("/objects/0/name"), "line 3, column 5", or empty: the whole file
    std::string expected;
    std::string found;

    // One line: `file: location: expected ..., found ...` (the location left out when empty).
    std::string message() const {
        std::string line = file;
        if (!location.empty()) line += ": " + location;
        line += ": expected " + expected + ", found " + found;
        return line;
    }
    friend bool operator==(const LoadError&, const LoadError&) = default;
};

// One message per line, for logs and test failures.
inline std::string describe(const std::vector<LoadError>& errors) {
    std::string text;
    for (const LoadError& e : errors) text += e.message() + "\n";
    return text;
}

template <class T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(std::vector<LoadError> errors) : m_state(std::move(errors)) {}
    Result(LoadError error) : m_state(std::vector<LoadError>{std::move(error)}) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T value() && { return std::move(std::get<0>(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Empty when ok(). Called on a temporary it hands the errors over, so that
    // `for (auto& e : load().errors())` does not outlive them.
    const std::vector<LoadError>& errors() const& {
        static const std::vector<LoadError> none;
        return ok() ? none : std::get<1>(m_state);
    }
    std::vector<LoadError> errors() && { return ok() ? std::vector<LoadError>{} : std::move(std::get<1>(m_state)); }

private:
    std::variant<T, std::vector<LoadError>> m_state;
};

} // namespace df
