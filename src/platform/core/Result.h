#pragma once
// A value or an error text: how platform calls report failure at their edge. A Result is
// read, never dropped: the compiler warns about one left unlooked-at.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

struct Error {
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(data_) : std::move(fallback); }
    const std::string& error() const { return std::get<1>(data_).message; }

private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_->message; }

private:
    std::optional<Error> error_;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

// Ends the enclosing function (which returns a Result) with the failure of `expression`, a
// Result, when it failed; goes on otherwise.
#define CORE_TRY(expression)                                                        \
    do {                                                                            \
        if (auto coreTryResult_ = (expression); !coreTryResult_.ok())               \
            return ::core::fail(coreTryResult_.error());                            \
    } while (false)

}  // namespace core
