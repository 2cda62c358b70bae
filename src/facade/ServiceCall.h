#pragma once
// The one way the facade calls a school service: a new binding on the address, console
// logging on, the request sent and waited for, and the first body part of the operation's
// response class. Everything that went wrong (no address yet, no connection, a time-out,
// an HTTP error, a fault, an unreadable answer) comes back as nullptr alike.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapValue.h"

class PELXNewsService;

namespace facade_detail {

template <class Service, class Response, class Binding, class Request>
std::shared_ptr<Response> callService(const std::optional<std::string>& url,
                                      std::shared_ptr<SoapBindingResponse> (Binding::*send)(std::shared_ptr<Request>),
                                      std::shared_ptr<Request> request) {
    if (!url) return nullptr;  // before a login or a restored session nothing is sent
    // Only the news service is reached through its class, whose first use enters its
    // prefix for the shared namespace in the registry; the other services' bindings are
    // made directly, so the registry never names them.
    if constexpr (std::is_same_v<Service, PELXNewsService>) Service::initialize();
    Binding binding(*url);
    binding.setLogXMLInOut(true);
    const auto answer = (binding.*send)(std::move(request));
    return answer ? answer->template firstBodyPart<Response>() : nullptr;
}

// The same on a binding the caller has set up (one taken from a service class's factory).
template <class Response, class Binding, class Request>
std::shared_ptr<Response> callOn(Binding& binding,
                                 std::shared_ptr<SoapBindingResponse> (Binding::*send)(std::shared_ptr<Request>),
                                 std::shared_ptr<Request> request) {
    binding.setLogXMLInOut(true);
    const auto answer = (binding.*send)(std::move(request));
    return answer ? answer->template firstBodyPart<Response>() : nullptr;
}

// The result field of a response part; the field's empty value without a part.
template <class Response, class Field>
Field resultOf(const std::shared_ptr<Response>& part, Field Response::*field) {
    return part ? (*part).*field : Field{};
}

// The list inside an array holder; nothing without a holder.
template <class Holder, class List>
std::optional<List> listOf(const std::shared_ptr<Holder>& holder, List Holder::*list) {
    if (!holder) return std::nullopt;
    return (*holder).*list;
}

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

// The response part of operation op of service S (PELXNewsService, PELXMainService).
#define PELX_CALL(S, op, url, request) \
    ::facade_detail::callService<S, S##_##op##Response>(url, &S##SoapBinding::op##UsingParameters, request)
// The result field of that part (op##Result), or its empty value.
#define PELX_RESULT(S, op, url, request) \
    ::facade_detail::resultOf(PELX_CALL(S, op, url, request), &S##_##op##Response::op##Result)
