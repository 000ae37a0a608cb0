/*
 * Return type of operations that can fail: a function returns a plain value or Err{...}, and both
 * convert implicitly to Result. The caller must test ok() before it reads value() or error(),
 * because the wrong one trips an assert. SK_TRY hands a failure up through Err, so the enclosing
 * function may have another value type as long as its error can be built from the one passed on.
 */
#pragma once
// Failures are values: a Result holds either the value or the error, never both.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace sk {

template <class E>
struct Err {
    E error;
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
public:
    // Choosing by index rather than by type lets T and E be the same type, as in a Result of
    // string and string.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F>>>
    Result(Err<F> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    E& error() & { assert(!ok()); return std::get<1>(v_); }
    const E& error() const& { assert(!ok()); return std::get<1>(v_); }
    E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// With no value to store, failed_ tells the two states apart. err_ exists on success too, so E
// must be default constructible.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F>>>
    Result(Err<F> e) : err_(E(std::move(e.error))), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    E& error() & { assert(failed_); return err_; }
    const E& error() const& { assert(failed_); return err_; }
    E&& error() && { assert(failed_); return std::move(err_); }

private:
    E err_{};
    bool failed_ = false;
};

}  // namespace sk

// Returns the error of an expression's Result from the enclosing function.
#define SK_TRY(expr)                                        \
    do {                                                    \
        auto&& sk_try_r_ = (expr);                          \
        if (!sk_try_r_.ok()) return ::sk::Err{std::move(sk_try_r_).error()}; \
    } while (0)
