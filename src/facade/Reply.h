#pragma once
// What a service call of the facade hands back, on the model of LoginOutcome: the school
// answered with the value the screen needs (already read from the answer), the school
// refused with its reason, or no answer came, and why.
//
// A SOAP fault counts as no answer (unreadable), not as a refusal: it is the server failing
// on the request (an exception in its code, a request it could not read), not its verdict
// on what the student asked; its text is written for the school's programmers, and every
// screen has always told the student the same as for any other missing answer. A refusal
// is what the operation's own result says: false, a text other than the one for success, a
// negative code.
#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// Why no answer came.
enum class NoAnswer : unsigned char {
    NotReached,  // no address yet (before a login), no connection, the connection dropped
    TimedOut,    // nothing came within the binding's time-out
    Unreadable,  // an HTTP error, a SOAP fault, or an answer that is not what the operation returns
    // The operation answered its text, but the text is not the document the service speaks
    // (a JSON service's text that is no JSON object with a member). Most screens take it as
    // no answer; some read it as an answer of their own kind.
    NotADocument,
};

// The school's no.
struct Refusal {
    std::string reason;  // as the student is told; empty when the school gave no text
    long code = 0;       // where the school tells refusals apart (the password change's codes)

    bool operator==(const Refusal&) const = default;
};

// The value of a reply that carries nothing but "done" (Reply<void>).
struct Done {
    bool operator==(const Done&) const = default;
};

template <class T>
class Reply;

template <class T>
inline constexpr bool kIsReply = false;
template <class T>
inline constexpr bool kIsReply<Reply<T>> = true;

template <class T>
class Reply {
    static_assert(!std::is_same_v<T, Refusal> && !std::is_same_v<T, NoAnswer>, "a reply's value is neither");

public:
    using Value = T;

    Reply(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Reply(Refusal refusal) : state_(std::in_place_index<1>, std::move(refusal)) {}
    Reply(NoAnswer why) : state_(std::in_place_index<2>, why) {}
    // The failure of another call, carried on (a reply built from another one).
    template <class U>
    requires(!std::is_same_v<U, T>) static Reply failureOf(const Reply<U>& other) {
        assert(!other.answered());
        if (other.refused()) return other.refusal();
        return *other.noAnswer();
    }

    bool answered() const { return state_.index() == 0; }
    explicit operator bool() const { return answered(); }
    bool refused() const { return state_.index() == 1; }
    // Refused with this code.
    bool refusedWith(long code) const { return refused() && refusal().code == code; }
    // Why no answer came; nothing when the school answered or refused.
    std::optional<NoAnswer> noAnswer() const {
        if (state_.index() != 2) return std::nullopt;
        return std::get<2>(state_);
    }

    // Only for an answered reply.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    // Only for a refused reply.
    const Refusal& refusal() const { return std::get<1>(state_); }

    T valueOr(T otherwise) const& { return answered() ? value() : std::move(otherwise); }
    // The value, or nothing for any failure.
    std::optional<T> asOptional() const& { return answered() ? std::optional<T>(value()) : std::nullopt; }

    // What f makes of the value (a value, or a reply of its own); a failure stays as it was.
    template <class F, class R = std::invoke_result_t<F, const T&>>
    auto then(F f) const& -> std::conditional_t<kIsReply<R>, R, Reply<R>> {
        if (answered()) return f(value());
        if (refused()) return refusal();
        return *noAnswer();
    }

    bool operator==(const Reply&) const = default;

private:
    std::variant<T, Refusal, NoAnswer> state_;
};

// A reply that carries only whether it was done.
template <>
class Reply<void> : public Reply<Done> {
public:
    using Reply<Done>::Reply;
    Reply() : Reply<Done>(Done{}) {}
    Reply(const Reply<Done>& other) : Reply<Done>(other) {}
};
