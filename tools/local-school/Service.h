#pragma once
// What one service of the local school is made of, and the helpers its answers are written
// with. Every service is one file under services/ holding its sample data and its operations,
// and registers itself there:
//
//     Service makeNewsService() { Service s{"news", Soap::V11, {"pelxnewsservice.asmx"}}; ...; return s; }
//     const ServiceRegistration registration(makeNewsService);
//
// The library is linked whole, so a new file is all a new service needs. The files are
// compiled together (a unity build): each keeps its names in a namespace of its own,
// localschool::newsservice and the like.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"

namespace localschool {

// The envelope namespace that tells a SOAP 1.2 request and answer.
inline constexpr const char* kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";

// One answer row or record: (element, text) pairs in wire order.
using Row = std::vector<std::pair<std::string, std::string>>;

struct SampleData;

enum class Soap { V11, V12 };

// One request as an operation sees it.
class Request {
public:
    Request(std::string path, std::string body);
    // The local name of the Body's first element ("" without one).
    const std::string& operation() const { return operation_; }
    // The address path asked, without the query ("/key/PELXNewsService.asmx").
    const std::string& path() const { return path_; }
    // Whether the envelope is a SOAP 1.2 one.
    bool soap12() const { return soap12_; }
    // The text of the first element of that local name inside the operation's element, as
    // the user typed it (the client's engine escapes texts once more than XML does); nullopt
    // when the element is absent.
    std::optional<std::string> field(std::string_view name) const;
    std::string text(std::string_view name) const { return field(name).value_or(""); }
    // A number field's integer value; `otherwise` when absent or not a number.
    long number(std::string_view name, long otherwise = 0) const;

private:
    std::string path_, body_, operation_;
    bool soap12_ = false;
};

// What an operation answers: the inside of its result element "<op>Result", no result
// element, or a SOAP fault.
class Result {
public:
    // A list of records, one element `item` per row ("PublicStruct", "GroupName", ...).
    static Result rows(const std::vector<Row>& rows, std::string_view item = "PublicStruct");
    static Result text(std::string_view text);
    static Result boolean(bool value);
    static Result record(const Row& fields);
    static Result strings(const std::vector<std::string>& items);  // "string" items
    static Result none();                                          // the response element alone
    // Any inside, written as it stands (nested records: build it with elementOf).
    static Result xml(std::string inside);
    static Result fault(std::string_view reason);

    bool isFault() const { return kind_ == Kind::Fault; }
    bool hasResult() const { return kind_ == Kind::Inner; }
    const std::string& xml() const { return xml_; }  // the result's inside, or the fault's reason

private:
    enum class Kind { Inner, None, Fault };
    Result(Kind kind, std::string xml) : kind_(kind), xml_(std::move(xml)) {}
    Kind kind_;
    std::string xml_;
};

// A text as the school's servers write it: escaped twice (the client decodes it twice).
std::string escapedTwice(std::string_view text);
// The element `name` holding one element per field of the row, texts escaped twice.
std::string elementOf(std::string_view name, const Row& fields);

// A PNG standing in for a photograph: a drawn campus scene (sky, sun, building, hills) whose
// colours and layout follow `seed`.
std::string picture(int width, int height, unsigned seed);

// Dates around the moment of a request, in the device's zone, so that the sample data is
// always about this week.
class Today {
public:
    explicit Today(fnd::WallTime now = fnd::Clock::current().now());
    fnd::WallTime now() const { return now_; }
    int weekday() const { return weekday_; }  // 1 Monday ... 7 Sunday
    // Midnight of today plus `days` days, plus hour:minute, in an ICU pattern.
    std::string format(int days, int hour, int minute, const char* pattern) const;
    std::string date(int days) const { return format(days, 0, 0, "yyyy-MM-dd"); }
    std::string dateTime(int days, int hour, int minute) const {
        return format(days, hour, minute, "yyyy-MM-dd HH:mm");
    }
    // The date of the same weekday `weeks` weeks on, of day `weekday` (1 Monday) of this week.
    int daysTo(int weeks, int weekday) const { return weeks * 7 + weekday - weekday_; }

private:
    fnd::WallTime now_;
    int weekday_ = 1;
};

// What the answers change while the school runs (a vote counted, an avatar uploaded), kept
// by key. Safe from any thread.
class Memory {
public:
    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, std::string value);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// Everything an operation may read besides its request.
struct Call {
    const Request& request;
    const SampleData& student;
    const std::string& baseURL;  // "http://127.0.0.1:<port>/"
    Today today;
    Memory& memory;
};

using Operation = std::function<Result(const Call&)>;

// A file the answers point to (a news page, a picture), fetched with GET.
struct Page {
    std::string contentType;
    std::string body;
};
// The page at the rest of the path after the service's prefix; nullopt when there is none.
using PageMaker = std::function<std::optional<Page>(const std::string& rest, const Call&)>;

struct Service {
    std::string name;
    Soap soap = Soap::V11;
    // The address endings the client posts to it (compared without case). They tell apart
    // services that know an operation of the same name.
    std::vector<std::string> paths;
    std::map<std::string, Operation, std::less<>> operations;
    // GET pages by path prefix ("news/" serves "/news/...").
    std::map<std::string, PageMaker> pages;
};

// Registers a service with every local school made afterwards (from a static object of the
// service's file).
class ServiceRegistration {
public:
    explicit ServiceRegistration(Service (*make)());
};

// Every registered service, by name.
std::vector<Service> registeredServices();

}  // namespace localschool
