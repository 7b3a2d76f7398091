#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/core/Assert.h"

namespace ds {

/// A failure described for a person: what was wrong, where, and what was expected.
struct Error {
    std::string message;
};

/// The value of an operation on outside input (files, arguments, saved data), or why it failed.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}          // NOLINT: implicit by design
    Result(Error error) : m_state(std::move(error)) {}      // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        DS_ASSERT(ok(), "Result::value() on a failed result; check ok() first");
        return std::get<T>(m_state);
    }
    const T& value() const& {
        DS_ASSERT(ok(), "Result::value() on a failed result; check ok() first");
        return std::get<T>(m_state);
    }
    T&& value() && {
        DS_ASSERT(ok(), "Result::value() on a failed result; check ok() first");
        return std::get<T>(std::move(m_state));
    }
    const Error& error() const {
        DS_ASSERT(!ok(), "Result::error() on a successful result");
        return std::get<Error>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

/// Success without a value.
struct Ok {};

using Status = Result<Ok>;

inline Status okStatus() { return Ok{}; }

}  // namespace ds
