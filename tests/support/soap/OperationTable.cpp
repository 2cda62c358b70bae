/*
 * Builds the SOAP texts a fake server sends and those a client should send, fills and reads
 * records through their descriptors, and puts a client call through failing and silent servers.
 * fillRequest and expectedOperationElement form a pair: both derive values from field positions,
 * one through the descriptor and the other through the typed-out list. doubledResult and
 * resultRead pair up in the same way for answers. The two checks at the end take the call as a
 * function of the address, and each starts a server of its own.
 */
#include "support/soap/OperationTable.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/net/Http.h"
#include "soap/core/SoapFaultRecord.h"

namespace testsupport {

// The inner text goes in unescaped, so it has to be well-formed XML already.
std::string soapAnswer(soap::SoapVersion version, std::string_view operation, std::string_view inner) {
    const std::string op(operation);
    const std::string ns = version == soap::SoapVersion::Soap11 ? "http://schemas.xmlsoap.org/soap/envelope/"
                                                                : "http://www.w3.org/2003/05/soap-envelope";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + ns + "\"><soap:Body><" + op +
           "Response xmlns=\"" + std::string(soap::kServiceNamespaceURI) + "\">" + std::string(inner) + "</" + op +
           "Response></soap:Body></soap:Envelope>";
}

// The two versions lay a fault out differently, yet expectFailuresInOwnDomains looks for the
// reason in faultstring for both.
std::string soapFault(soap::SoapVersion version, std::string_view reason) {
    const std::string r(reason);
    if (version == soap::SoapVersion::Soap11)
        return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
               "<faultcode>soap:Server</faultcode><faultstring>" +
               r + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
           "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"en\">" +
           r + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

std::string contentTypeOf(soap::SoapVersion version) { return std::string(soap::contentTypeFor(version)); }

std::string otherContentTypeOf(soap::SoapVersion version) {
    return contentTypeOf(version == soap::SoapVersion::Soap11 ? soap::SoapVersion::Soap12 : soap::SoapVersion::Soap11);
}

// The number in a value is the field's position, not a count of the fields set: three text fields
// with evenOnly give "v0" and "v2". Fields of other kinds stay untouched but still use up a
// position.
void fillRequest(SoapRecord& request, bool evenOnly) {
    int i = 0;
    for (const auto& f : request.recordDescriptor().fields) {
        if (!evenOnly || i % 2 == 0) {
            if (f.kind == soap::FieldKind::Text) f.ref<std::optional<std::string>>(request) = "v" + std::to_string(i);
            else if (f.kind == soap::FieldKind::Number) f.ref<std::optional<double>>(request) = 10 + i;
        }
        ++i;
    }
}

// Must follow the same numbering as fillRequest, so a change to one needs the other. A number
// field at position 1 is expected as "11", without decimals, and a skipped field leaves no element
// at all.
std::string expectedOperationElement(const std::string& prefix, const ListedOperation& op, bool evenOnly) {
    const std::string p = prefix + ":";
    std::string fields;
    for (std::size_t i = 0; i < op.fields.size(); ++i) {
        if (evenOnly && i % 2 != 0) continue;
        const ListedField& f = op.fields[i];
        std::string value = std::string(f.kind) == "text" ? "v" + std::to_string(i) : std::to_string(10 + i);
        fields += "      <" + p + f.wireName() + ">" + value + "</" + p + f.wireName() + ">\n";
    }
    // Without any field the element closes itself instead of standing as an open and a close tag.
    if (fields.empty()) return "    <" + p + op.name + "/>\n";
    return "    <" + p + op.name + ">\n" + fields + "    </" + p + op.name + ">\n";
}

// The two results differ so that the reading shows which one was kept: a text gives "t" if the
// second replaced the first and "first" if it did not; a list gives "2 items", or "3 items" if the
// second were appended.
std::string doubledResult(const ListedOperation& op, std::string_view itemElement) {
    if (op.result.empty()) return "<umcid>stray</umcid>";  // a response without a field reads none
    const std::string result = std::string(op.name) + "Result";
    const std::string item = "<" + std::string(itemElement) + "/>";
    const bool text = op.result == "text";
    return "<" + result + ">" + (text ? "first" : item) + "</" + result + "><umcid>stray</umcid><" + result + ">" +
           (text ? "t" : item + item) + "</" + result + ">";
}

// Looks at the first field alone, and needs a list record to have at least one field, since at(0)
// throws otherwise.
std::string itemElementOf(const soap::RecordDescriptor& response) {
    if (response.fields.empty() || response.fields[0].kind != soap::FieldKind::Record) return {};
    const soap::RecordDescriptor& list = response.fields[0].recordType();
    return list.isList ? std::string(list.fields.at(0).element) : std::string();
}

std::string resultRead(const SoapRecord& response) {
    if (response.recordDescriptor().fields.empty()) return "no field";
    std::string out = "absent";
    soap::visitFields(response, [&](const soap::FieldDescriptor&, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (v) out = *v;
        } else if constexpr (std::is_same_v<V, soap::RecordRef>) {
            // A list record that is present but empty reads as "0 items", which keeps it apart
            // from "absent", where no record was set.
            if (v.record)
                soap::visitFields(*v.record, [&](const soap::FieldDescriptor&, const auto& items) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(items)>, soap::RecordListRef>)
                        out = std::to_string(items.size()) + " items";
                });
        }
    });
    return out;
}

void expectFailuresInOwnDomains(const ServiceUnderTest& service,
                                const std::function<Response(const std::string& url)>& call) {
    struct Case {
        int status;
        std::string type, body, domain;
        long code;
        std::string text;
    };
    const std::string http = service.bindingName + "ResponseHTTP";
    // This type comes with a well-formed fault below, so the type alone is the reason to refuse
    // it. The expected message carries the type up to its first semicolon; without one, find gives
    // npos and substr keeps the whole text.
    const std::string wrongType = otherContentTypeOf(service.version);
    // An empty domain marks the case that must arrive as a body part without an error. The 404
    // page expects its status as the code although its type is wrong too, so the status has to
    // take precedence over the type there.
    const Case cases[] = {
        {500, contentTypeOf(service.version), soapFault(service.version, "down"), "", 0, ""},
        {200, "text/html", "<html/>", http, 1, "Unexpected response MIME type to SOAP call:text/html"},
        {404, "text/html", "<html/>", http, 404, "Not Found"},
        {200, wrongType, soapFault(service.version, "down"), http, 1,
         "Unexpected response MIME type to SOAP call:" + wrongType.substr(0, wrongType.find(';'))},
        {200, contentTypeOf(service.version), "<soap:Envelope", service.bindingName + "ResponseXML", 1,
         "Errors while parsing returned XML"},
    };
    FakeHttpServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.status));
        // Queued before the call, because the call blocks this thread until it has its answer.
        server.enqueueFor(service.path, Answer::withStatus(c.status, c.body, c.type));
        Response response = call(server.url(service.path));
        ASSERT_TRUE(response);
        if (c.domain.empty()) {
            EXPECT_FALSE(response->error);
            ASSERT_TRUE(response->bodyParts);
            ASSERT_EQ(response->bodyParts->size(), 1u);
            auto fault = std::dynamic_pointer_cast<SoapFaultRecord>(response->bodyParts->at(0));
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->faultstring, "down");
        } else {
            ASSERT_TRUE(response->error);
            EXPECT_EQ(response->error->domain, c.domain);
            EXPECT_EQ(response->error->code, c.code);
            EXPECT_EQ(response->error->description, c.text);
            EXPECT_FALSE(response->bodyParts);
        }
    }
}

// The call blocks this thread, so a second one moves the manual clock. The atomics carry the news
// between them: how far the clock has gone, and whether the call is over.
void expectSilenceEndsAfterTheTimeout(const ServiceUnderTest& service,
                                      const std::function<Response(const std::string& url)>& call) {
    fnd::ScopedManualClock clock;
    FakeHttpServer server;
    server.setDefault(Answer::silent());
    std::atomic<bool> returned{false};
    std::atomic<double> advanced{0};
    std::thread driver([&] {
        // Time must not move before the request has arrived, or the advance would be spent before
        // the silence begins.
        ASSERT_TRUE(server.waitForRequests(1));
        clock->advance(service.timeout - 0.5);
        advanced = service.timeout - 0.5;
        // Real time, in which a call that ends too early can return and be caught: with a time-out
        // of 40 the clock stands at 39.5 here.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(returned.load());
        // Keep time moving until the call ends (the whole-request deadline ends it at the
        // latest). The transport may note the request's last bytes after the server has
        // them, which restarts the idle time once.
        for (int i = 0; i < 5 * service.timeout + 30 && !returned.load(); ++i) {
            // Each second of clock time leaves up to 200 ms of real time for the call to notice
            // it, and the wait is cut short once the call has returned.
            clock->advance(1.0);
            advanced = advanced + 1.0;
            for (int w = 0; w < 20 && !returned.load(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    Response response = call(server.url(service.path));
    // Read before anything else, since the driver may still be adding seconds.
    const double endedAfter = advanced;
    returned = true;
    // The driver uses this function's locals, and destroying a thread that was not joined ends the
    // program, so the assertion that can return early comes after this.
    driver.join();
    // Leaves room for one restart of the idle time: with 40, a restart at 39.5 ends the call at
    // 79.5, within the 81 allowed.
    EXPECT_LE(endedAfter, 2 * service.timeout + 1);
    ASSERT_TRUE(response && response->error);
    EXPECT_EQ(response->error->domain, net::kURLErrorDomain);
    EXPECT_EQ(response->error->code, net::kURLErrorTimedOut);
}

}  // namespace testsupport
