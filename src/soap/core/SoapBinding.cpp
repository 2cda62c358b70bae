#include "soap/core/SoapBinding.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/Cookie.h"
#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

namespace soap {
namespace {

const fnd::SettingKey kUserAgent{"soap.userAgent", "CampusSoap", "User-Agent product token of every SOAP request"};

// A blocking call waits for its answer, not for a clock: the transport's idle time-out
// ends every call. This bound only keeps the deadline arithmetic finite.
constexpr double kNoDeadline = 1e7;

constexpr std::string_view kMask = "******";

// How much of a request or answer body one console line shows, and of its header fields.
constexpr std::size_t kConsoleBodyBytes = 4096;
// How much of one header field's value, or of an error, a console line shows.
constexpr std::size_t kConsoleFieldBytes = 256;
constexpr std::size_t kConsoleErrorBytes = 512;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view localName(std::string_view qname) {
    auto colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The same names are masked as elements of a request or an answer and as members of the
// JSON documents that answers carry in their text.
bool isSecretName(std::string_view local) {
    // Passwords, the check-in and quiz codes that students type, and the phone number of a
    // grade-exam registration.
    return local == "loginpass" || local == "tgpass" || local == "tgpassnew" || local == "pass" ||
           local == "authcode" || local == "verifycode" || local == "lxdh";
}

// Texts a student writes in his own words (evaluation suggestions, deferral reasons): the
// console shows only how long they are.
bool isFreeTextName(std::string_view local) { return local == "str_pj03" || local == "hkyy" || local == "xsjy"; }

bool isSecretElement(std::string_view qname) { return isSecretName(localName(qname)); }
bool isFreeTextElement(std::string_view qname) { return isFreeTextName(localName(qname)); }

// "[N characters]" for an element's text as it stands in the body: a character reference
// (written once or twice over) counts as the one character it stands for.
std::string lengthMark(std::string_view text) {
    const std::string once = unwireText(text);
    std::size_t count = 0;
    for (std::size_t i = 0; i < once.size(); ++i) {
        const auto c = static_cast<unsigned char>(once[i]);
        if ((c & 0xC0) == 0x80) continue;
        ++count;
        if (c != '&') continue;
        const auto end = once.find(';', i);
        if (end != std::string::npos && end - i <= 10) i = end;
    }
    return "[" + std::to_string(count) + " characters]";
}

// One character of an element's text as it stands in the body. A reference stands for the
// character it names, also when the school wrote it twice over ("&amp;quot;" for a quotation
// mark); `c` is that character when it is ASCII and 0x80 for any other.
struct WireChar {
    char32_t c;
    std::size_t length;
};

// A digit's value in base 16 (or 10), or -1.
int digitValue(char d, bool hex) {
    const auto c = static_cast<unsigned char>(d);
    if (std::isdigit(c)) return d - '0';
    return hex && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
}

std::optional<char32_t> referencedChar(std::string_view name) {
    if (name == "quot") return U'"';
    if (name == "amp") return U'&';
    if (name == "apos") return U'\'';
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t value = 0;
    for (char d : digits) {
        const int v = digitValue(d, hex);
        if (v < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    return value;
}

// The reference at `at` ("&name;"), with its length.
std::optional<WireChar> referenceAt(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '&') return std::nullopt;
    const std::size_t semi = text.find(';', at);
    if (semi == std::string_view::npos || semi - at > 12) return std::nullopt;
    const auto c = referencedChar(text.substr(at + 1, semi - at - 1));
    if (!c) return std::nullopt;
    return WireChar{*c, semi + 1 - at};
}

WireChar wireCharAt(std::string_view text, std::size_t at) {
    auto ascii = [](char32_t c) { return c < 0x80 ? c : char32_t{0x80}; };
    if (const auto ref = referenceAt(text, at)) {
        // "&amp;" and what follows it may name one character together.
        if (ref->c == '&' && at + ref->length < text.size()) {
            const std::string rest = "&" + std::string(text.substr(at + ref->length, 12));
            if (const auto second = referenceAt(rest, 0)) return {ascii(second->c), ref->length + second->length - 1};
        }
        return {ascii(ref->c), ref->length};
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    while (lead >= 0x80 && at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return {ascii(lead), length};
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const WireChar w = wireCharAt(text, at);
        if (w.c != ' ' && w.c != '\t' && w.c != '\n' && w.c != '\r') break;
        at += w.length;
    }
    return at;
}

// A JSON string whose opening quotation mark ends before `at`: where its content ends, where
// the string ends (past its closing mark, or at the end of what is shown), its ASCII content
// (for a member's name) and how many characters it holds once its escapes are read.
struct JsonString {
    std::size_t contentEnd, end;
    std::string ascii;
    std::size_t characters = 0;
};

JsonString readJsonString(std::string_view text, std::size_t at) {
    JsonString s{text.size(), text.size(), {}};
    while (at < text.size()) {
        const WireChar w = wireCharAt(text, at);
        if (w.c == '"') {
            s.contentEnd = at;
            s.end = at + w.length;
            return s;
        }
        at += w.length;
        if (w.c == '\\' && at < text.size()) {
            const WireChar escaped = wireCharAt(text, at);
            at += escaped.length;
            if (escaped.c == 'u') {
                std::size_t hex = 0;
                char32_t unit = 0;
                for (; hex < 4 && at < text.size() && digitValue(text[at], true) >= 0; ++hex, ++at)
                    unit = unit * 16 + static_cast<char32_t>(digitValue(text[at], true));
                if (unit >= 0xD800 && unit < 0xDC00) continue;  // counted with the unit that follows it
            } else if (escaped.c < 0x80 && s.ascii.size() < 32) {
                s.ascii += static_cast<char>(escaped.c);
            }
        } else if (s.ascii.size() < 32) {
            s.ascii += w.c < 0x80 ? static_cast<char>(w.c) : '?';  // no name of ours holds one
        }
        ++s.characters;
    }
    return s;
}

// Masks the values of the secret and free-text members of JSON documents in an element's
// text: the answers carry their documents as text ("hkyy":"比赛冲突" shows as
// "hkyy":"[4 characters]"). Anything else stays as it stands.
std::string maskedJsonMembers(std::string_view text) {
    std::string out;
    std::size_t copied = 0, at = 0;
    while (at < text.size()) {
        const WireChar w = wireCharAt(text, at);
        at += w.length;
        if (w.c != '"') continue;
        const JsonString name = readJsonString(text, at);
        at = name.end;
        const std::size_t colon = skipBlanks(text, at);
        if (colon >= text.size() || wireCharAt(text, colon).c != ':') continue;
        const bool secret = isSecretName(name.ascii), freeText = isFreeTextName(name.ascii);
        if (!secret && !freeText) continue;
        const std::size_t valueAt = skipBlanks(text, colon + wireCharAt(text, colon).length);
        if (valueAt >= text.size()) break;
        const WireChar first = wireCharAt(text, valueAt);
        std::size_t from = valueAt, to = valueAt;
        std::string mask;
        if (first.c == '"') {
            const JsonString value = readJsonString(text, valueAt + first.length);
            from = valueAt + first.length;
            to = value.contentEnd;
            at = value.end;
            mask = secret ? std::string(kMask) : "[" + std::to_string(value.characters) + " characters]";
        } else if (secret) {
            // A number written bare.
            while (to < text.size() && (std::isdigit(static_cast<unsigned char>(text[to])) || text[to] == '-' ||
                                        text[to] == '+' || text[to] == '.'))
                ++to;
            at = to;
            mask = kMask;
        }
        if (to == from) continue;
        out.append(text.substr(copied, from - copied));
        out.append(mask);
        copied = to;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

CallFailure callFailureOf(const net::HttpError& error) {
    // The binding's own errors (an HTTP status or type, the XML) and authentication come
    // from a server that answered.
    if (error.domain != net::kURLErrorDomain) return CallFailure::Unreadable;
    switch (error.code) {
    case net::kURLErrorTimedOut: return CallFailure::TimedOut;
    case net::kURLErrorBadServerResponse:
    case net::kURLErrorZeroByteResource:
    case net::kURLErrorDataLengthExceedsMaximum:
    case net::kURLErrorTooManyRedirects: return CallFailure::Unreadable;
    default: return CallFailure::NotReached;
    }
}

bool ServiceInfo::logsResponseBody(std::string_view operation) const {
    if (logPolicy == LogPolicy::All) return true;
    if (logPolicy == LogPolicy::None) return false;
    return std::find(loggedResponseBodies.begin(), loggedResponseBodies.end(), operation) != loggedResponseBodies.end();
}

std::string userAgent() { return kUserAgent.text(); }

std::string maskedBody(std::string_view xml) {
    constexpr std::string_view kCdataStart = "<![CDATA[", kCdataEnd = "]]>";
    std::string out;
    out.reserve(xml.size());
    std::size_t i = 0;
    while (i < xml.size()) {
        std::size_t lt = xml.find('<', i);
        out.append(maskedJsonMembers(xml.substr(i, (lt == std::string_view::npos ? xml.size() : lt) - i)));
        if (lt == std::string_view::npos) break;
        if (xml.substr(lt, kCdataStart.size()) == kCdataStart) {
            const std::size_t from = lt + kCdataStart.size();
            const std::size_t end = std::min(xml.find(kCdataEnd, from), xml.size());
            out.append(kCdataStart);
            out.append(maskedJsonMembers(xml.substr(from, end - from)));
            if (end < xml.size()) out.append(kCdataEnd);
            i = std::min(end + kCdataEnd.size(), xml.size());
            continue;
        }
        std::size_t gt = xml.find('>', lt);
        if (gt == std::string_view::npos) {
            out.append(xml.substr(lt));
            break;
        }
        out.append(xml.substr(lt, gt + 1 - lt));
        i = gt + 1;
        std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
        if (tag.empty() || tag.back() == '/' || tag[0] == '/' || tag[0] == '!' || tag[0] == '?') continue;
        std::size_t nameEnd = 0;
        while (nameEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd);
        const bool secret = isSecretElement(name);
        if (!secret && !isFreeTextElement(name)) continue;
        std::size_t next = xml.find('<', i);
        if (next == std::string_view::npos) next = xml.size();
        if (next > i) {
            if (secret) out.append(kMask);
            else out.append(lengthMark(xml.substr(i, next - i)));
            i = next;
        }
    }
    return out;
}

std::string consoleBody(std::string_view xml) {
    // Its lines stay; any other control, break or direction mark shows as "?" (never fewer
    // bytes than it replaces).
    const auto shown = [](std::string_view part) {
        return fnd::linesShownInLog(maskedBody(part), std::numeric_limits<std::size_t>::max());
    };
    // The first `n` bytes at most, ending on a whole character.
    const auto wholeCharacters = [xml](std::size_t n) {
        while (n > 0 && n < xml.size() && (static_cast<unsigned char>(xml[n]) & 0xC0) == 0x80) --n;
        return n;
    };
    std::size_t kept = wholeCharacters(std::min(xml.size(), kConsoleBodyBytes));
    std::string line = shown(xml.substr(0, kept));
    if (kept == xml.size() && line.size() <= kConsoleBodyBytes) return line;
    // Masked, a beginning can grow (a short free text shows as its length): the most of it
    // whose masked form still fits. Masking it alone is enough: a secret element cut short is
    // masked to the end of what is shown.
    if (line.size() > kConsoleBodyBytes) {
        std::size_t fits = 0, over = kept;
        line.clear();
        while (over - fits > 1) {
            const std::size_t middle = (fits + over) / 2;
            std::string tried = shown(xml.substr(0, wholeCharacters(middle)));
            if (tried.size() <= kConsoleBodyBytes) {
                fits = middle;
                line = std::move(tried);
            } else {
                over = middle;
            }
        }
        kept = wholeCharacters(fits);
    }
    return line + "\n... (" + std::to_string(xml.size()) + " bytes in all, the first " + std::to_string(kept) +
           " shown)";
}

std::string maskedHeaders(const net::HeaderFields& headers) {
    std::string out;
    std::size_t shown = 0;
    for (const auto& [name, value] : headers) {
        const bool secret = equalsIgnoringCase(name, "Cookie") || equalsIgnoringCase(name, "Set-Cookie");
        const std::string field = fnd::shownInLog(name) + ": " +
                                  (secret          ? std::string(kMask)
                                   : value.empty() ? std::string()
                                                   : fnd::shownInLog(value, kConsoleFieldBytes));
        if (out.size() + 1 + field.size() > kConsoleBodyBytes) break;
        if (!out.empty()) out += '\n';
        out += field;
        ++shown;
    }
    if (shown < headers.size())
        out += "\n... (" + std::to_string(headers.size()) + " fields in all, the first " + std::to_string(shown) +
               " shown)";
    return out;
}

// ---- BindingCore ----

BindingCore::BindingCore(const ServiceInfo& info) : info_(info), defaultTimeout_(info.defaultTimeout) {}

BindingCore::BindingCore(const ServiceInfo& info, const std::string& addressText) : BindingCore(info) {
    setAddress(addressText);
}

BindingCore::~BindingCore() {
    for (const auto& op : running_) {
        op->urlConnection_.reset();
        op->binding_ = nullptr;
    }
}

void BindingCore::setAddress(const std::string& text) {
    auto parts = net::parseURL(text);
    if (parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty()) address_ = text;
    else address_.reset();
}

void BindingCore::initWithAddress(const std::string& text) {
    defaultTimeout_ = info_.defaultTimeout;
    cookies_.reset();
    logXMLInOut_ = false;
    synchronousOperationComplete_ = false;
    authUsername_.reset();
    authPassword_.reset();
    setAddress(text);
}

void BindingCore::addCookie(const std::optional<net::Cookie>& cookie) {
    if (!cookie) return;
    if (!cookies_) cookies_.emplace();
    cookies_->push_back(*cookie);
}

void BindingCore::sendHTTPCallUsingBodySoapActionForOperation(const std::string& body, const std::string& soapAction,
                                                              OperationCore& operation) {
    net::HttpRequest request(address_.value_or(std::string()));
    request.method = "POST";
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
    request.timeoutSeconds = defaultTimeout_;  // idle; the transport bounds the whole call at four times it
    request.body = body;
    if (cookies_ && !cookies_->empty()) request.headers.emplace_back("Cookie", net::cookieHeaderValue(*cookies_));
    request.headers.emplace_back("User-Agent", userAgent());
    request.headers.emplace_back("SOAPAction", soapAction);
    request.headers.emplace_back("Content-Type", std::string(contentTypeFor(info_.version)));
    request.headers.emplace_back("Content-Length", std::to_string(body.size()));
    if (auto parts = address_ ? net::parseURL(*address_) : std::nullopt) {
        std::string host = parts->host.find(':') != std::string::npos ? "[" + parts->host + "]" : parts->host;
        bool defaultPort = parts->port == 0 || (parts->scheme == "http" && parts->port == 80) ||
                           (parts->scheme == "https" && parts->port == 443);
        request.headers.emplace_back("Host", defaultPort ? host : host + ":" + std::to_string(parts->port));
    }
    // Offered once; a second challenge fails the call with the authentication error.
    request.credential = net::Credential{authUsername_.value_or(std::string()), authPassword_.value_or(std::string())};
    request.useSharedCookieStorage = true;

    if (logXMLInOut_ && info_.logsExchange()) {
        fnd::Log::line("OutputHeaders:\n" + maskedHeaders(request.headers));
        fnd::Log::line("OutputBody:\n" + consoleBody(body));
    }

    if (!address_) {
        operation.connectionDidFailWithError(
            net::HttpError{net::kURLErrorDomain, net::kURLErrorBadURL, "unsupported URL"});
        return;
    }
    net::HttpHandlers handlers;
    OperationCore* op = &operation;
    handlers.onResponse = [op](const net::HttpResponse& head) { op->connectionDidReceiveResponse(head); };
    handlers.onData = [op](std::string_view bytes) { op->connectionDidReceiveData(bytes); };
    handlers.onFailure = [op](const net::HttpError& error) { op->connectionDidFailWithError(error); };
    handlers.onFinish = [op] { op->connectionDidFinishLoading(); };
    operation.urlConnection_ = net::HttpConnection::start(std::move(request), std::move(handlers));
}

std::shared_ptr<SoapBindingResponse> BindingCore::runSynchronously(const std::shared_ptr<OperationCore>& op) {
    synchronousOperationComplete_ = false;
    op->start();
    if (!synchronousOperationComplete_)
        fnd::RunLoop::current().runUntil([this] { return synchronousOperationComplete_; }, kNoDeadline);
    return op->response();
}

void BindingCore::runAsynchronously(const std::shared_ptr<OperationCore>& op) {
    running_.insert(op);
    op->start();
}

void BindingCore::finished(OperationCore* op) {
    auto it = std::find_if(running_.begin(), running_.end(), [op](const auto& p) { return p.get() == op; });
    if (it == running_.end()) return;
    // The operation is inside one of its own events: let it go once that has returned.
    fnd::RunLoop::current().perform([keep = *it] {});
    running_.erase(it);
}

// ---- OperationCore ----

OperationCore::OperationCore(BindingCore* binding) : binding_(binding) {}

OperationCore::~OperationCore() = default;

void OperationCore::main() {
    response_ = std::make_shared<SoapBindingResponse>();
    responseData_.clear();
    completed_ = false;
    const ServiceInfo& info = binding_->info();
    ElementList bodyElements;
    if (const SoapRecord* request = requestRecord()) bodyElements.emplace_back(std::string(operationName()), request);
    std::string envelope = serializeEnvelope(info.version, info.servicePrefix, {}, bodyElements, info.logsExchange());
    std::string action = std::string(kServiceNamespaceURI) + std::string(operationName());
    binding_->sendHTTPCallUsingBodySoapActionForOperation(envelope, action, *this);
}

void OperationCore::connectionDidReceiveResponse(const net::HttpResponse& head) {
    if (completed_ || !binding_) return;
    const ServiceInfo& info = binding_->info();
    if (binding_->logXMLInOut() && info.logsExchange()) {
        fnd::Log::line("ResponseStatus: " + std::to_string(head.statusCode) + "\n");
        fnd::Log::line("ResponseHeaders:\n" + maskedHeaders(head.headers));
    }
    binding_->setCookies(head.cookies);
    // No redirect is followed (the request may carry a password), so a 3xx is an answer
    // that failed by its status, whatever its type.
    const bool redirect = head.statusCode >= 300 && head.statusCode < 400;
    if (!redirect && head.mimeType.find(answerMimeTypeFor(info.version)) != std::string::npos) return;
    if (urlConnection_) urlConnection_->cancel();
    net::HttpError error;
    error.domain = std::string(info.bindingName) + "ResponseHTTP";
    if (head.statusCode < 300) {
        error.code = 1;
        error.description = "Unexpected response MIME type to SOAP call:" + head.mimeType;
    } else {
        error.code = head.statusCode;
        error.description = net::reasonPhrase(head.statusCode);
    }
    connectionDidFailWithError(error);
}

void OperationCore::connectionDidReceiveData(std::string_view bytes) {
    if (completed_) return;
    responseData_.append(bytes);
}

void OperationCore::connectionDidFailWithError(const net::HttpError& error) {
    if (completed_ || !binding_) return;
    if (binding_->logXMLInOut() && binding_->info().logsExchange())
        fnd::Log::line("ResponseError:\n" + fnd::shownInLog(error.toString(), kConsoleErrorBytes));
    response_->error = error;
    response_->failure = callFailureOf(error);
    complete();
}

void OperationCore::connectionDidFinishLoading() {
    if (completed_ || !binding_) return;
    if (!hasDelegate()) {
        completed_ = true;
        binding_->finished(this);
        return;
    }
    const ServiceInfo& info = binding_->info();
    if (!responseData_.empty() && binding_->logXMLInOut() && info.logsResponseBody(operationName()))
        fnd::Log::line("ResponseBody:\n" + consoleBody(responseData_));
    ParsedAnswer parsed = parseAnswer(responseData_, std::string(operationName()) + "Response",
                                      [this](const xmlNode* node) { return deserializeResponse(node); });
    if (parsed.tooDeep)
        fnd::Log::line(std::string(info.bindingName) + ": the answer to " + std::string(operationName()) +
                       " nests elements deeper than " + std::to_string(kMaxDocumentDepth) + " levels; refused");
    if (!parsed.wellFormed) {
        response_->error = net::HttpError{std::string(info.bindingName) + "ResponseXML", 1,
                                          "Errors while parsing returned XML"};
        response_->failure = CallFailure::Unreadable;
    } else {
        response_->bodyParts = std::move(parsed.bodyParts);
    }
    complete();
}

void OperationCore::complete() {
    completed_ = true;
    notifyDelegate();
    if (binding_) binding_->finished(this);
}

}  // namespace soap
