/*
 * Requests are read and answers written here as plain text, without an XML parser: nextTag() steps
 * through the tags, Request finds the operation and its fields with it, and the Result makers
 * build the inside of the answer with its values already escaped. Beside these stand the helpers
 * the services share: drawn pictures, dates relative to today, and a locked store of values.
 * Services register a maker function, and registeredServices() calls the makers later to build the
 * list.
 */
#include "local-school/Service.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/DateFormatter.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/TextMetrics.h"

namespace localschool {

namespace {

// gcc 12 at -O2 finds an overlapping copy of impossible size in the inlined replace, a
// known false -Wrestrict of std::string (clang has no such warning).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// The search goes on behind the inserted text, so a replacement is not replaced again. `from` must
// not be empty, as it would match everywhere and the loop would not end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Goes character by character, so the '&' of an entity it has just written is not escaped again in
// the same pass.
std::string escapeOnce(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// XML's own entities and character references, decoded once.
std::string decodeXml(std::string_view s) {
    // A single pass, so "&amp;lt;" becomes "&lt;" and not "<"; field() relies on this for its
    // second step. "&#65;" and "&#x41;" both give "A".
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos) {
            out += s[i];
            continue;
        }
        const auto name = s.substr(i + 1, semi - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#')
            out += ui::encodeUtf8(std::u32string(
                1, static_cast<char32_t>(std::strtoul(std::string(name.substr(name[1] == 'x' ? 2 : 1)).c_str(), nullptr,
                                                      name[1] == 'x' ? 16 : 10))));
        else {
            // An unknown entity stays as written: only its '&' is copied here, and the rest
            // follows as ordinary characters.
            out += s[i];
            continue;
        }
        i = semi;
    }
    return out;
}

struct Tag {
    std::size_t begin = 0, end = 0;  // '<' and one past '>'
    std::string local;
    bool closing = false, empty = false;
};

// The next start or end tag at or after `from` (comments, declarations and processing
// instructions are passed over).
std::optional<Tag> nextTag(const std::string& s, std::size_t from) {
    for (auto at = s.find('<', from); at != std::string::npos; at = s.find('<', at + 1)) {
        if (at + 1 >= s.size() || s[at + 1] == '?' || s[at + 1] == '!') continue;
        const auto close = s.find('>', at);
        if (close == std::string::npos) return std::nullopt;
        // `end` lies behind the '>', so a caller goes on to the following tag by passing it as the
        // next `from`. A '/' right before the '>' marks an empty element.
        Tag tag{at, close + 1, {}, s[at + 1] == '/', s[close - 1] == '/'};
        auto nameBegin = at + (tag.closing ? 2 : 1), nameEnd = nameBegin;
        while (nameEnd < close && !std::isspace(static_cast<unsigned char>(s[nameEnd])) && s[nameEnd] != '/') ++nameEnd;
        tag.local = s.substr(nameBegin, nameEnd - nameBegin);
        // Tags are compared without their prefix, so "soap:Body" and "Body" are the same to the
        // callers.
        if (const auto colon = tag.local.find(':'); colon != std::string::npos) tag.local.erase(0, colon + 1);
        return tag;
    }
    return std::nullopt;
}

// Writes both arguments as they are: `inner` has to be escaped already, and `name` has to be a
// valid element name.
std::string element(std::string_view name, std::string_view inner) {
    return "<" + std::string(name) + ">" + std::string(inner) + "</" + std::string(name) + ">";
}

std::string fields(const Row& row) {
    std::string inner;
    for (const auto& [name, value] : row) inner += element(name, escapedTwice(value));
    return inner;
}

// A static inside a function is made at its first use, so registrations that run before main()
// find the list ready, whatever order the source files are initialised in.
std::vector<Service (*)()>& factories() {
    static std::vector<Service (*)()> list;
    return list;
}

}  // namespace

Request::Request(std::string path, std::string body) : path_(std::move(path)), body_(std::move(body)) {
    if (const auto query = path_.find('?'); query != std::string::npos) path_.erase(query);
    soap12_ = body_.find(kSoap12Namespace) != std::string::npos;
    for (auto tag = nextTag(body_, 0); tag; tag = nextTag(body_, tag->end)) {
        if (tag->local != "Body" || tag->closing) continue;
        // For an empty Body, or one whose next tag is already a closing one, the operation stays
        // empty, and field() then finds nothing.
        if (!tag->empty)
            if (const auto first = nextTag(body_, tag->end); first && !first->closing) operation_ = first->local;
        break;
    }
}

// Searches the body anew on each call and returns the first element of that name inside the
// operation, at any depth. A missing field gives nullopt, while an empty one gives "", so callers
// can tell the two apart.
std::optional<std::string> Request::field(std::string_view name) const {
    if (operation_.empty()) return std::nullopt;
    std::optional<Tag> op;
    for (auto tag = nextTag(body_, 0); tag; tag = nextTag(body_, tag->end))
        if (tag->local == operation_ && !tag->closing) {
            op = tag;
            break;
        }
    if (!op || op->empty) return std::nullopt;
    for (auto tag = nextTag(body_, op->end); tag; tag = nextTag(body_, tag->end)) {
        // Ends at the operation's closing tag, so an element that follows it is not taken for a
        // field.
        if (tag->closing && tag->local == operation_) break;
        if (tag->closing || tag->local != name) continue;
        if (tag->empty) return std::string();
        const auto end = body_.find('<', tag->end);
        // The engine writes " ' < > as the entity texts and lets XML escape the ampersand.
        std::string value = decodeXml(std::string_view(body_).substr(tag->end, end - tag->end));
        // The second layer: a '<' sent as "&amp;lt;" is "&lt;" after decodeXml() and becomes "<"
        // here.
        replaceAll(value, "&quot;", "\"");
        replaceAll(value, "&apos;", "'");
        replaceAll(value, "&lt;", "<");
        replaceAll(value, "&gt;", ">");
        return value;
    }
    return std::nullopt;
}

long Request::number(std::string_view name, long otherwise) const {
    const auto value = field(name);
    if (!value || value->empty()) return otherwise;
    char* end = nullptr;
    const long n = std::strtol(value->c_str(), &end, 10);
    // strtol() leaves `end` at the beginning when it finds no digits, so "abc" gives `otherwise`,
    // while "12abc" gives 12.
    return end == value->c_str() ? otherwise : n;
}

// Escapes twice, the counterpart of the two steps in field(): "a<b" becomes "a&lt;b" and then
// "a&amp;lt;b", and one XML parse of the answer yields "a&lt;b".
std::string escapedTwice(std::string_view text) { return escapeOnce(escapeOnce(text)); }

std::string elementOf(std::string_view name, const Row& row) { return element(name, fields(row)); }

Result Result::rows(const std::vector<Row>& rows, std::string_view item) {
    std::string inner;
    for (const auto& row : rows) inner += elementOf(item, row);
    return {Kind::Inner, inner};
}
Result Result::text(std::string_view text) { return {Kind::Inner, escapedTwice(text)}; }
Result Result::boolean(bool value) { return {Kind::Inner, value ? "true" : "false"}; }
Result Result::record(const Row& row) { return {Kind::Inner, fields(row)}; }
Result Result::strings(const std::vector<std::string>& items) {
    std::string inner;
    for (const auto& item : items) inner += element("string", escapedTwice(item));
    return {Kind::Inner, inner};
}
Result Result::none() { return {Kind::None, {}}; }
// Taken as it stands, so the caller must have escaped the values inside.
Result Result::xml(std::string inside) { return {Kind::Inner, std::move(inside)}; }
Result Result::fault(std::string_view reason) { return {Kind::Fault, std::string(reason)}; }

std::string picture(int width, int height, unsigned seed) {
    // A drawn campus scene: a sky in two calm colours, the sun, a school building with its
    // windows and two green hills; where the sun and the hills lie follows the seed.
    static const unsigned char kSky[][3] = {{52, 152, 219}, {26, 188, 156}, {155, 89, 182}, {241, 196, 15},
                                            {230, 126, 34}, {52, 73, 94},   {231, 76, 60},  {46, 134, 193}};
    const auto* from = kSky[seed % 8];
    // The second colour depends on the seed too: seed 2 blends from colour 2 to colour (0 + 2 + 3)
    // % 8 = 5.
    const auto* to = kSky[(seed / 8 + seed + 3) % 8];
    // The sun's centre lies between 15% and just under 85% of the width; seed 10 gives 370 % 100 =
    // 70 and so 0.15 + 0.7 * 0.7 = 64%.
    const double sunX = width * (0.15 + 0.7 * ((seed * 37) % 100) / 100.0), sunY = height * 0.28;
    const double sunR = height * 0.1;
    const double phase = (seed % 13) * 0.5;
    const double left = width * 0.36, right = width * 0.64, roof = height * 0.42;
    ui::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
            double rgb[3];
            // The weight runs from 0 at the top left to just under 1 at the bottom right, so each
            // value stays between the two colours and fits a byte.
            for (int i = 0; i < 3; ++i) rgb[i] = from[i] + (to[i] - from[i]) * (fx + fy) / 2;
            const auto paint = [&](double r, double g, double b) { rgb[0] = r, rgb[1] = g, rgb[2] = b; };
            // Later paint covers earlier paint, so the order of these tests is the order of depth:
            // sun, building, far hill, near hill.
            if (std::hypot(x - sunX, y - sunY) < sunR) paint(255, 244, 214);
            // The building: a white block with rows of windows and a green door.
            if (x >= left && x < right && y >= roof) {
                paint(245, 245, 240);
                // The position within one repeating cell, 5% of the width by 10% of the height;
                // the pane fills the middle of each cell.
                const double wx = std::fmod(x - left, width * 0.05), wy = std::fmod(y - roof, height * 0.1);
                if (wx > width * 0.015 && wx < width * 0.04 && wy > height * 0.03 && wy < height * 0.07)
                    paint(120, 170, 210);
                if (std::abs(x - width * 0.5) < width * 0.025 && y > height * 0.72) paint(140, 191, 58);
            }
            const double far = 0.72 + 0.06 * std::sin(fx * 5 + phase);
            const double near = 0.82 + 0.05 * std::sin(fx * 3.3 + phase * 1.7 + 1);
            // The far hill stays behind the building down to 82% of the height. The near hill has
            // no such exception and covers the building's foot.
            if (fy > far && !(x >= left && x < right && fy < 0.82)) paint(160, 205, 90);
            if (fy > near) paint(120, 176, 48);
            auto* px = image.pixel(x, y);
            for (int i = 0; i < 3; ++i) px[i] = static_cast<std::uint8_t>(rgb[i]);
            px[3] = 255;
        }
    return net::encodePNG(image);
}

Today::Today(fnd::WallTime now) : now_(now) {
    const int weekday = fnd::dateParts(now).weekday;  // 1 Sunday ... 7 Saturday
    // Shifts the week to begin on Monday: Monday 2 becomes 1, Saturday 7 becomes 6, and Sunday 1
    // becomes 7.
    weekday_ = weekday == 1 ? 7 : weekday - 1;
}

std::string Today::format(int days, int hour, int minute, const char* pattern) const {
    auto parts = fnd::dateParts(now_);
    parts.hour = 12;  // noon, a day's length from any midnight whatever the daylight saving
    parts.minute = parts.second = 0;
    // When the clocks go back, midnight plus 24 hours is 23:00 of the same day, whereas noon
    // becomes 11:00 of the next. Negative days count back the same way.
    auto day = fnd::dateParts(fnd::fromDateParts(parts) + std::chrono::hours(24) * days);
    day.hour = hour;
    day.minute = minute;
    day.second = 0;
    // One formatter per pattern and thread, made once: the long lists ask for dates on every row.
    thread_local std::map<std::string, fnd::DateFormatter, std::less<>> formatters;
    auto formatter = formatters.find(std::string_view(pattern));
    if (formatter == formatters.end())
        formatter = formatters.emplace(pattern, fnd::DateFormatter(pattern, "en_US_POSIX")).first;
    return formatter->second.format(fnd::fromDateParts(day));
}

std::optional<std::string> Memory::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // The value is copied while the lock is held, so a later set() cannot change what the caller
    // got.
    return it == values_.end() ? std::nullopt : std::optional(it->second);
}

void Memory::set(const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

ServiceRegistration::ServiceRegistration(Service (*make)()) { factories().push_back(make); }

std::vector<Service> registeredServices() {
    std::vector<Service> services;
    for (auto make : factories()) services.push_back(make());
    // Sorting by name makes the order independent of the order in which the registrations ran.
    std::sort(services.begin(), services.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return services;
}

}  // namespace localschool
