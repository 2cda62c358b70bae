#pragma once
// The one way the facade calls a school service: a new binding on the address, console
// logging on, the request sent and waited for, and the first body part of the operation's
// response class as a Reply: that part, or why none came (no address yet or no connection:
// not reached; the binding's time-out; an HTTP error, a fault, an unreadable answer or one
// without the part: unreadable). Every wrapper builds its Reply from these, in one place.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "facade/Reply.h"
#include "soap/core/SoapBinding.h"
#include "soap/core/SoapRecord.h"
#include "soap/core/SoapValue.h"
#include "soap/core/XsdBoolean.h"
#include "soap/evaluation/documents/ResultDocument.h"

class PELXNewsService;

namespace facade_detail {

// The first body part of type Response in an answer, or why there is none.
template <class Response>
Reply<std::shared_ptr<Response>> partOf(const std::shared_ptr<SoapBindingResponse>& answer) {
    if (!answer) return NoAnswer::Unreadable;
    if (auto part = answer->template firstBodyPart<Response>()) return part;
    switch (answer->failure) {
    case soap::CallFailure::NotReached: return NoAnswer::NotReached;
    case soap::CallFailure::TimedOut: return NoAnswer::TimedOut;
    case soap::CallFailure::Unreadable:
    case soap::CallFailure::None: break;  // read, but a fault or no part of the operation
    }
    return NoAnswer::Unreadable;
}

template <class Service, class Response, class Binding, class Request>
Reply<std::shared_ptr<Response>> callService(
    const std::optional<std::string>& url,
    std::shared_ptr<SoapBindingResponse> (Binding::*send)(std::shared_ptr<Request>), std::shared_ptr<Request> request) {
    if (!url) return NoAnswer::NotReached;  // before a login or a restored session nothing is sent
    // Only the news service is reached through its class, whose first use enters its
    // prefix for the shared namespace in the registry; the other services' bindings are
    // made directly, so the registry never names them.
    if constexpr (std::is_same_v<Service, PELXNewsService>) Service::initialize();
    Binding binding(*url);
    binding.setLogXMLInOut(true);
    return partOf<Response>((binding.*send)(std::move(request)));
}

// The same on a binding the caller has set up (one taken from a service class's factory).
template <class Response, class Binding, class Request>
Reply<std::shared_ptr<Response>> callOn(Binding& binding,
                                        std::shared_ptr<SoapBindingResponse> (Binding::*send)(std::shared_ptr<Request>),
                                        std::shared_ptr<Request> request) {
    binding.setLogXMLInOut(true);
    return partOf<Response>((binding.*send)(std::move(request)));
}

// ---- from the part to the value a screen needs

template <class Field>
struct ResultValue;
template <class T>
struct ResultValue<std::optional<T>> {
    using type = T;
    static const T& of(const std::optional<T>& field) { return *field; }
};
template <class R>
struct ResultValue<std::shared_ptr<R>> {
    using type = std::shared_ptr<R>;
    static const std::shared_ptr<R>& of(const std::shared_ptr<R>& field) { return field; }
};

// The result field of the part; a part without it is no answer the operation gives.
template <class Response, class Field>
Reply<typename ResultValue<Field>::type> resultOf(const Reply<std::shared_ptr<Response>>& part,
                                                  Field Response::*field) {
    return part.then([field](const std::shared_ptr<Response>& p) -> Reply<typename ResultValue<Field>::type> {
        const Field& result = (*p).*field;
        if (!result) return NoAnswer::Unreadable;
        return ResultValue<Field>::of(result);
    });
}

// The list inside an array holder.
template <class Holder, class List>
Reply<List> listOf(const Reply<std::shared_ptr<Holder>>& holder, List Holder::*list) {
    return holder.then([list](const std::shared_ptr<Holder>& h) { return (*h).*list; });
}

// The records read from a list's rows, in order (a row that is not there is skipped).
template <class Row, class Read>
auto readRows(const std::vector<std::shared_ptr<Row>>& rows, Read read) {
    std::vector<std::decay_t<std::invoke_result_t<Read&, const Row&>>> records;
    records.reserve(rows.size());
    for (const auto& row : rows)
        if (row) records.push_back(read(*row));
    return records;
}

// A boolean result: true is done, false the school's no (it gives no reason).
inline Reply<void> accepted(const Reply<XsdBoolean>& answer) {
    return answer.then([](const XsdBoolean& yes) -> Reply<void> {
        if (yes.boolValue()) return {};
        return Refusal{};
    });
}

// A text result that says yes with one word: any other text is the school's no, and its
// reason.
inline Reply<void> acceptedAs(const Reply<std::string>& answer, const char* yes) {
    return answer.then([yes](const std::string& text) -> Reply<void> {
        if (text == yes) return {};
        return Refusal{text};
    });
}

// A text result that is the school's message: a yes when the message holds `yes` anywhere,
// else the school's no with the message as its reason.
inline Reply<std::string> acceptedIfItHolds(const Reply<std::string>& answer, std::string_view yes) {
    return answer.then([yes](const std::string& text) -> Reply<std::string> {
        if (text.find(yes) != std::string::npos) return text;
        return Refusal{text};
    });
}

// A text result where the school puts a code in place of the answer: exactly the decimal text
// of one of `codes` is its no with that code (and no reason); any other text is the answer.
inline Reply<std::string> refusedByCode(const Reply<std::string>& answer, std::initializer_list<long> codes) {
    return answer.then([codes](const std::string& text) -> Reply<std::string> {
        for (const long code : codes)
            if (text == std::to_string(code)) return Refusal{{}, code};
        return text;
    });
}

// A finite number result as a code: its integer part (beyond the range of long, the
// nearest end).
inline long codeOf(double n) {
    constexpr double low = static_cast<double>(std::numeric_limits<long>::min());
    if (n <= low) return std::numeric_limits<long>::min();
    if (n >= -low) return std::numeric_limits<long>::max();
    return static_cast<long>(n);
}

// ---- the JSON result documents of the evaluation, registration and deferral services

static_assert(ResultDocument::kMaxListItems == soap::kMaxListItems, "a JSON list keeps as many items as a SOAP one");

// The document of a JSON text answer. An empty text is unreadable, as no answer; one that is
// not a JSON object with a member is NoAnswer::NotADocument; an object without a filled
// "resHea" is refused with kNoResultHeader (facade/AcademicRecords.h) and no reason; an
// "ErrorCode" other than "SUCCESS" is refused with the "ErrorMsg"; otherwise the document.
Reply<ResultDocument> documentOf(const Reply<std::string>& text);

// The record that read(document) makes of the document (an optional; nothing from a
// successful document counts as unreadable).
template <class Read>
auto recordOf(const Reply<std::string>& text, Read read) {
    using Record = typename std::invoke_result_t<Read, const ResultDocument&>::value_type;
    return documentOf(text).then([&read](const ResultDocument& document) -> Reply<Record> {
        if (auto record = read(document)) return std::move(*record);
        return NoAnswer::Unreadable;
    });
}

// What an action's answer tells the student: its "str" ("" when it gave none); the school's
// no is a refusal.
inline Reply<std::string> actionMessageOf(const Reply<std::string>& text) {
    return documentOf(text).then([](const ResultDocument& document) { return document.actionMessage().value_or(""); });
}

// ---- the request

// Removes, keeping the order of the rest, every row for which absent(row) holds.
template <class List, class Absent>
void removeRows(List& rows, Absent absent) {
    std::erase_if(rows, [&](const auto& row) { return !row || absent(*row); });
}

// The user id as the text that most records declare for it; nothing without one.
inline std::optional<std::string> userText(const std::optional<std::int64_t>& umcid) {
    if (!umcid) return std::nullopt;
    return std::to_string(*umcid);
}

// A request that names the student by the user id (as the record declares it).
template <class Request, class Value>
std::shared_ptr<Request> forUser(const Value& user) {
    auto request = std::make_shared<Request>();
    request->umcid = user;
    return request;
}

// A service address made at each call: the school's base address and the path, joined as
// they are; nothing before a login.
inline std::optional<std::string> perCallURL(const std::optional<std::string>& bname, const char* path) {
    if (!bname) return std::nullopt;
    return *bname + path;
}

}  // namespace facade_detail

// The reply of operation op of service S (PELXNewsService, PELXMainService): its response
// part...
#define PELX_PART(S, op, url, request) \
    ::facade_detail::callService<S, S##_##op##Response>(url, &S##SoapBinding::op##UsingParameters, request)
// ...or the result field of that part (op##Result).
#define PELX_REPLY(S, op, url, request) \
    ::facade_detail::resultOf(PELX_PART(S, op, url, request), &S##_##op##Response::op##Result)

// The response part or nullptr, for the login, which reads its outcome from the part itself.
#define PELX_CALL(S, op, url, request) PELX_PART(S, op, url, request).valueOr(nullptr)
