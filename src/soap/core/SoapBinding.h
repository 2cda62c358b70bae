#pragma once
// The binding and the per-call operation of every service, as templates over the
// service's traits (ServiceTraits.h). The work is done once, in soap::BindingCore and
// soap::OperationCore; the templates only give each service its own names.
//
// A call blocks its thread by spinning that thread's run loop until the answer has been
// read, so timers, delayed calls, main-queue work and nested calls go on meanwhile.
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Http.h"
#include "soap/core/ServiceTraits.h"
#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapEnvelope.h"
#include "soap/core/SoapRecord.h"

namespace soap {

// Why a call has no answer to read, as the engine saw it.
enum class CallFailure : unsigned char {
    None,        // the answer was read (its parts may still be a fault, or not the operation's)
    NotReached,  // no usable address, no connection, the connection dropped
    TimedOut,    // nothing came within the time-out
    Unreadable,  // an HTTP error status or type, an answer too large, not XML
};

// How a transport or engine error reads as a failure.
CallFailure callFailureOf(const net::HttpError& error);

}  // namespace soap

// The answer holder that every call returns.
class SoapBindingResponse {
public:
    std::optional<std::vector<std::shared_ptr<SoapRecord>>> headers;  // never filled
    std::optional<soap::BodyParts> bodyParts;                         // the records of the last Body read
    std::optional<net::HttpError> error;                              // why the call failed
    soap::CallFailure failure = soap::CallFailure::None;              // the same, as the caller tells it

    // The first body part of type R, or nullptr.
    template <class R>
    std::shared_ptr<R> firstBodyPart() const {
        if (!bodyParts) return nullptr;
        for (const auto& part : *bodyParts)
            if (auto r = std::dynamic_pointer_cast<R>(part)) return r;
        return nullptr;
    }
};

namespace soap {

// The constants of one binding, as the shared code reads them.
struct ServiceInfo {
    std::string_view servicePrefix;
    std::string_view bindingName;
    SoapVersion version;
    double defaultTimeout;
    LogPolicy logPolicy;
    std::span<const std::string_view> loggedResponseBodies;

    bool logsExchange() const { return logPolicy == LogPolicy::All; }
    bool logsResponseBody(std::string_view operation) const;
};

template <class Traits>
const ServiceInfo& serviceInfo() {
    static const ServiceInfo info{
        Traits::servicePrefix,  Traits::bindingName, Traits::version,
        Traits::defaultTimeout, Traits::logPolicy,   std::span<const std::string_view>(Traits::loggedResponseBodies)};
    return info;
}

// The value of the User-Agent field (the setting "soap.userAgent").
std::string userAgent();
// Console forms with secrets masked: passwords, typed codes and phone numbers, cookie
// values; a free text of the student's (suggestion, reason) shows only its length. Both as
// elements and as members of the JSON documents that answers carry in their text.
std::string maskedBody(std::string_view xml);
// A body as one console line shows it: masked, its controls but the line feed shown as "?",
// and past a few kilobytes as shown (masks included) only its beginning and its size.
std::string consoleBody(std::string_view xml);
// Header fields, one a line: each name and value on its line and cut short, cookies
// masked, and beyond a few kilobytes only the first fields and their count.
std::string maskedHeaders(const net::HeaderFields& headers);

class OperationCore;

// What a binding holds between calls.
class BindingCore {
public:
    explicit BindingCore(const ServiceInfo& info);
    BindingCore(const ServiceInfo& info, const std::string& addressText);
    virtual ~BindingCore();
    BindingCore(const BindingCore&) = delete;
    BindingCore& operator=(const BindingCore&) = delete;

    const std::optional<std::string>& address() const { return address_; }
    void setAddress(const std::string& text);  // text that is no http(s) URL leaves none
    // Starts over as a new binding on the address: no cookies, the default time-out,
    // logging off, no credentials (how a binding from a factory is pointed elsewhere).
    void initWithAddress(const std::string& text);
    double defaultTimeout() const { return defaultTimeout_; }
    void setDefaultTimeout(double seconds) { defaultTimeout_ = seconds; }
    const std::optional<std::vector<net::Cookie>>& cookies() const { return cookies_; }
    void setCookies(std::optional<std::vector<net::Cookie>> cookies) { cookies_ = std::move(cookies); }
    void addCookie(const std::optional<net::Cookie>& cookie);
    bool logXMLInOut() const { return logXMLInOut_; }
    void setLogXMLInOut(bool on) { logXMLInOut_ = on; }
    const std::optional<std::string>& authUsername() const { return authUsername_; }
    void setAuthUsername(std::optional<std::string> v) { authUsername_ = std::move(v); }
    const std::optional<std::string>& authPassword() const { return authPassword_; }
    void setAuthPassword(std::optional<std::string> v) { authPassword_ = std::move(v); }
    bool synchronousOperationComplete() const { return synchronousOperationComplete_; }

    const ServiceInfo& info() const { return info_; }

    // Builds and starts the POST of one call; the operation receives its events.
    void sendHTTPCallUsingBodySoapActionForOperation(const std::string& body, const std::string& soapAction,
                                                     OperationCore& operation);

protected:
    std::shared_ptr<SoapBindingResponse> runSynchronously(const std::shared_ptr<OperationCore>& op);
    void runAsynchronously(const std::shared_ptr<OperationCore>& op);
    void markComplete() { synchronousOperationComplete_ = true; }

private:
    friend class OperationCore;
    void finished(OperationCore* op);

    const ServiceInfo& info_;
    std::optional<std::string> address_;
    double defaultTimeout_;
    std::optional<std::vector<net::Cookie>> cookies_;
    bool logXMLInOut_ = false;
    bool synchronousOperationComplete_ = false;
    std::optional<std::string> authUsername_, authPassword_;
    // Non-blocking calls stay alive here until they end.
    std::set<std::shared_ptr<OperationCore>> running_;
};

// One call: writes the envelope, receives the connection's events, reads the answer.
class OperationCore {
public:
    OperationCore(BindingCore* binding);
    virtual ~OperationCore();

    virtual std::string_view operationName() const = 0;
    virtual const SoapRecord* requestRecord() const = 0;
    virtual std::shared_ptr<SoapRecord> deserializeResponse(const xmlNode* node) const = 0;

    BindingCore* bindingCore() const { return binding_; }
    const std::shared_ptr<SoapBindingResponse>& response() const { return response_; }
    const std::string& responseData() const { return responseData_; }
    net::HttpConnection* urlConnection() const { return urlConnection_.get(); }

    // Runs main() at once on the calling thread.
    void start() { main(); }
    void main();

    // Connection events (also used for the engine's own failures).
    void connectionDidReceiveResponse(const net::HttpResponse& head);
    void connectionDidReceiveData(std::string_view bytes);
    void connectionDidFailWithError(const net::HttpError& error);
    void connectionDidFinishLoading();

protected:
    virtual bool hasDelegate() const = 0;
    virtual void notifyDelegate() = 0;

private:
    friend class BindingCore;
    void complete();

    BindingCore* binding_;
    std::shared_ptr<SoapBindingResponse> response_;
    std::string responseData_;
    std::unique_ptr<net::HttpConnection> urlConnection_;
    bool completed_ = false;
};

}  // namespace soap

template <class Traits>
class SoapBindingOperation;

// The completion interface of non-blocking calls (and of the binding's own blocking ones).
template <class Traits>
class SoapBindingResponseDelegate {
public:
    virtual ~SoapBindingResponseDelegate() = default;
    virtual void operationCompletedWithResponse(SoapBindingOperation<Traits>& operation,
                                                const std::shared_ptr<SoapBindingResponse>& response) = 0;
};

template <class Traits>
class SoapBinding : public soap::BindingCore, public SoapBindingResponseDelegate<Traits> {
public:
    using Operation = SoapBindingOperation<Traits>;
    using Delegate = SoapBindingResponseDelegate<Traits>;

    SoapBinding() : BindingCore(soap::serviceInfo<Traits>()) {}
    explicit SoapBinding(const std::string& address) : BindingCore(soap::serviceInfo<Traits>(), address) {}

    std::shared_ptr<SoapBindingResponse> performSynchronousOperation(const std::shared_ptr<Operation>& op) {
        return runSynchronously(op);
    }
    void performAsynchronousOperation(const std::shared_ptr<Operation>& op) { runAsynchronously(op); }

    void operationCompletedWithResponse(Operation&, const std::shared_ptr<SoapBindingResponse>&) override {
        markComplete();
    }
};

template <class Traits>
class SoapBindingOperation : public soap::OperationCore {
public:
    using Binding = SoapBinding<Traits>;
    using Delegate = SoapBindingResponseDelegate<Traits>;

    SoapBindingOperation(Binding* binding, Delegate* delegate) : OperationCore(binding), delegate_(delegate) {}

    Binding* binding() const { return static_cast<Binding*>(bindingCore()); }
    Delegate* delegate() const { return delegate_; }
    void setDelegate(Delegate* d) { delegate_ = d; }

protected:
    bool hasDelegate() const override { return delegate_ != nullptr; }
    void notifyDelegate() override {
        if (delegate_) delegate_->operationCompletedWithResponse(*this, response());
    }

private:
    Delegate* delegate_;  // not owned
};

// Per-service classes from the service's table: S##SoapBinding with a blocking call
// opUsingParameters(request) and a non-blocking opAsyncUsingParametersDelegate(request,
// delegate) per operation, one operation class S##SoapBinding_op each, and the aliases
// S##SoapBindingOperation, S##SoapBindingResponse, S##SoapBindingResponseDelegate and
// S##SoapBinding_envelope. Needs the records (SOAP_RECORDS(S)) and S##SoapBindingTraits.
//
// SOAP_TWIN(S, timeout) adds the twin family S##Soap12Binding beside it: the same
// operations, records, envelope and requests over traits of its own, which differ only in
// the class name (and so the error domains) and the default time-out.
//
// The macros below take B, the binding's class name, besides the table's S; the adapters
// at the end give it for each family.
#define SOAP_X_OPCLASS_REQ(S, B, op)                                                  \
    std::shared_ptr<S##_##op> parameters;                                             \
    B##_##op(Binding* binding, Delegate* delegate, std::shared_ptr<S##_##op> request) \
        : SoapBindingOperation(binding, delegate), parameters(std::move(request)) {}  \
    const SoapRecord* requestRecord() const override { return parameters.get(); }
#define SOAP_X_OPCLASS_NOREQ(S, B, op)                                                          \
    B##_##op(Binding* binding, Delegate* delegate) : SoapBindingOperation(binding, delegate) {} \
    const SoapRecord* requestRecord() const override { return nullptr; }
// The operation classes' virtuals and the calls are declared here and defined once, in the
// service's source (SOAP_BINDING_DEFINITIONS): defined in the header, every file that calls
// one operation compiled every operation class's vtable, decoder and make_shared again.
#define SOAP_X_OPCLASS_OF(S, B, req, op)                                                     \
    class B##_##op final : public SoapBindingOperation<B##Traits> {                          \
    public:                                                                                  \
        SOAP_X_OPCLASS_##req(S, B, op) std::string_view operationName() const override;      \
        std::shared_ptr<SoapRecord> deserializeResponse(const xmlNode* node) const override; \
    };
#define SOAP_X_CALLS_REQ(S, B, op)                                                               \
    std::shared_ptr<SoapBindingResponse> op##UsingParameters(std::shared_ptr<S##_##op> request); \
    void op##AsyncUsingParametersDelegate(std::shared_ptr<S##_##op> request, Delegate* delegate);
#define SOAP_X_CALLS_NOREQ(S, B, op)                            \
    std::shared_ptr<SoapBindingResponse> op##UsingParameters(); \
    void op##AsyncUsingParametersDelegate(Delegate* delegate);
#define SOAP_X_CALLDEFS_REQ(S, B, op)                                                                   \
    std::shared_ptr<SoapBindingResponse> B::op##UsingParameters(std::shared_ptr<S##_##op> request) {    \
        return performSynchronousOperation(std::make_shared<B##_##op>(this, this, std::move(request))); \
    }                                                                                                   \
    void B::op##AsyncUsingParametersDelegate(std::shared_ptr<S##_##op> request, Delegate* delegate) {   \
        performAsynchronousOperation(std::make_shared<B##_##op>(this, delegate, std::move(request)));   \
    }
#define SOAP_X_CALLDEFS_NOREQ(S, B, op)                                             \
    std::shared_ptr<SoapBindingResponse> B::op##UsingParameters() {                 \
        return performSynchronousOperation(std::make_shared<B##_##op>(this, this)); \
    }                                                                               \
    void B::op##AsyncUsingParametersDelegate(Delegate* delegate) {                  \
        performAsynchronousOperation(std::make_shared<B##_##op>(this, delegate));   \
    }
#define SOAP_X_OPDEFS_OF(S, B, req, op)                                                    \
    std::string_view B##_##op::operationName() const { return #op; }                       \
    std::shared_ptr<SoapRecord> B##_##op::deserializeResponse(const xmlNode* node) const { \
        return S##_##op##Response::deserializeNode(node);                                  \
    }                                                                                      \
    SOAP_X_CALLDEFS_##req(S, B, op)
#define SOAP_X_FAMILY(S, B, OPCLASS, CALLS)                              \
    using B##Operation = SoapBindingOperation<B##Traits>;                \
    using B##Response = SoapBindingResponse;                             \
    using B##ResponseDelegate = SoapBindingResponseDelegate<B##Traits>;  \
    using B##_envelope = SoapEnvelope<B##Traits>;                        \
    S##_OPERATIONS(OPCLASS, S) class B : public SoapBinding<B##Traits> { \
    public:                                                              \
        using SoapBinding::SoapBinding;                                  \
        S##_OPERATIONS(CALLS, S)                                         \
    };

// The binding family.
#define SOAP_X_OPCLASS(S, req, op, ...) SOAP_X_OPCLASS_OF(S, S##SoapBinding, req, op)
#define SOAP_X_CALLS(S, req, op, ...) SOAP_X_CALLS_##req(S, S##SoapBinding, op)
#define SOAP_BINDING(S) SOAP_X_FAMILY(S, S##SoapBinding, SOAP_X_OPCLASS, SOAP_X_CALLS)

// The twin family, with its traits.
#define SOAP_X_TWIN_OPCLASS(S, req, op, ...) SOAP_X_OPCLASS_OF(S, S##Soap12Binding, req, op)
#define SOAP_X_TWIN_CALLS(S, req, op, ...) SOAP_X_CALLS_##req(S, S##Soap12Binding, op)
#define SOAP_TWIN(S, Timeout)                                               \
    struct S##Soap12BindingTraits : S##SoapBindingTraits {                  \
        static constexpr std::string_view bindingName = #S "Soap12Binding"; \
        static constexpr double defaultTimeout = Timeout;                   \
    };                                                                      \
    SOAP_X_FAMILY(S, S##Soap12Binding, SOAP_X_TWIN_OPCLASS, SOAP_X_TWIN_CALLS)

// In the service's source: both families' operation classes and calls.
#define SOAP_X_OPDEFS(S, req, op, ...) SOAP_X_OPDEFS_OF(S, S##SoapBinding, req, op)
#define SOAP_X_TWIN_OPDEFS(S, req, op, ...) SOAP_X_OPDEFS_OF(S, S##Soap12Binding, req, op)
#define SOAP_BINDING_DEFINITIONS(S) S##_OPERATIONS(SOAP_X_OPDEFS, S) S##_OPERATIONS(SOAP_X_TWIN_OPDEFS, S)
