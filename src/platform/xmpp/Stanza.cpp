/*
 * Builds and reads small pieces of XMPP: message ids, date-times, log text with secrets masked,
 * and a few fixed presences and requests. Nothing is shared between calls but a random engine per
 * thread and one compiled pattern. delayedDeliveryTime() rests on parseXmppDateTime(), which
 * answers nullopt for input it cannot read instead of guessing.
 */
#include "platform/xmpp/Stanza.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <regex>

namespace xmpp {

std::string newMessageId() {
    // One engine per thread, so ids need no lock; it is seeded once from eight random_device
    // draws.
    static thread_local std::mt19937_64 engine{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    std::array<unsigned char, 16> b{};
    for (std::size_t i = 0; i < b.size(); i += 8) {
        std::uint64_t r = engine();
        // Two 64-bit draws fill the 16 bytes, low byte first.
        for (std::size_t j = 0; j < 8; ++j) b[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, four hyphens and the closing zero.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

namespace {

bool digits(const std::string& s, std::size_t pos, std::size_t n, int& out) {
    // out is written only on success. Callers ask for four digits at most, so v cannot overflow.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::optional<fnd::WallTime> parseXmppDateTime(const std::string& s) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    std::size_t pos = 0;
    // Hyphens at offsets 4 and 7 choose the current form; "20260302" goes to the legacy branch.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d)) return std::nullopt;
        pos = 10;
    } else {
        if (!digits(s, 0, 4, y) || !digits(s, 4, 2, mo) || !digits(s, 6, 2, d)) return std::nullopt;
        pos = 8;
    }
    // 'T' and hh:mm:ss take nine characters; this length check covers the fixed places read after
    // it.
    if (pos + 9 > s.size() || s[pos] != 'T' || s[pos + 3] != ':' || s[pos + 6] != ':') return std::nullopt;
    if (!digits(s, pos + 1, 2, h) || !digits(s, pos + 4, 2, mi) || !digits(s, pos + 7, 2, sec)) return std::nullopt;
    pos += 9;
    double fraction = 0;
    if (pos < s.size() && s[pos] == '.') {
        double scale = 0.1;
        ++pos;
        std::size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            fraction += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    int offsetMinutes = 0;
    // A time with no zone at all is taken as UTC.
    if (pos < s.size()) {
        if (s[pos] == 'Z' && pos + 1 == s.size()) {
            pos++;
        } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
            int oh = 0, om = 0;
            if (!digits(s, pos + 1, 2, oh) || !digits(s, pos + 4, 2, om)) return std::nullopt;
            // +08:00 gives 480 minutes, subtracted below, so 08:00:00+08:00 is midnight UTC.
            offsetMinutes = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Second 60 is let through for leap seconds: 23:59:60 becomes 00:00:00 of the next day.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    const seconds sinceEpoch =
        (sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} - minutes{offsetMinutes}).time_since_epoch();
    // Four-digit years reach past what the clock holds: far stamps are held to its ends.
    const seconds limit{static_cast<std::int64_t>(fnd::kWallTimeLimitSeconds)};
    // The clamp works in whole seconds before the cast, as a far year in the clock's finer unit
    // could overflow. The fraction is added after it.
    return fnd::WallTime(duration_cast<system_clock::duration>(std::clamp(sinceEpoch, -limit, limit))) +
           duration_cast<system_clock::duration>(duration<double>(fraction));
}

std::optional<fnd::WallTime> delayedDeliveryTime(const Element& stanza) {
    // A stamp that does not parse falls through to the legacy child.
    if (const Element* d = stanza.child("delay", kNamespaceDelay))
        if (auto t = parseXmppDateTime(d->attributeValue("stamp"))) return t;
    if (const Element* x = stanza.child("x", kNamespaceLegacyDelay))
        if (auto t = parseXmppDateTime(x->attributeValue("stamp"))) return t;
    return std::nullopt;
}

std::string maskSecrets(std::string xml) {
    // The back-reference \2 ties the end tag to the name that opened it, and only text up to the
    // next '<' is replaced; the start tag with its attributes stays. The pattern is static so that
    // it is compiled once and not on each call.
    static const std::regex pattern(R"((<(auth|response|challenge|success|password)\b[^>]*>)[^<]*(</\2>))");
    return std::regex_replace(xml, pattern, "$1***$3");
}

}  // namespace xmpp

namespace xmpp {

Element roomJoinPresence(const std::string& roomJid, const std::string& nickname) {
    Element p("presence");
    p.setAttribute("to", roomJid + "/" + nickname);
    // addChild() gives back the new child, so xmlns lands on x and not on the presence.
    p.addChild(Element("x")).setAttribute("xmlns", kNamespaceMuc);
    return p;
}

Element roomLeavePresence(const std::string& roomJid, const std::string& nickname) {
    Element p("presence");
    p.setAttribute("to", roomJid + "/" + nickname);
    p.setAttribute("type", "unavailable");
    return p;
}

Element memberListRequest(const std::string& roomJid, const std::string& id) {
    Element iq("iq");
    iq.setAttribute("type", "get");
    iq.setAttribute("to", roomJid);
    iq.setAttribute("id", id);
    Element& query = iq.addChild(Element("query"));
    query.setAttribute("xmlns", kNamespaceMucAdmin);
    query.addChild(Element("item")).setAttribute("affiliation", "member");
    return iq;
}

Element pingRequest(const std::string& id) {
    Element iq("iq");
    iq.setAttribute("type", "get");
    iq.setAttribute("id", id);
    iq.addChild(Element("ping")).setAttribute("xmlns", kNamespacePing);
    return iq;
}

}  // namespace xmpp
