/*
 * Turns rows into compact JSON texts, one object per row, taking each value from a callback of the
 * caller. For every row, serializeRows walks the layout's fields in order, writes the name, asks
 * for the value and passes it to the string or number writer, which appends to that row's text.
 * The result has one text per row, in row order.
 */
#include "store/JSONAutoSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/foundation/Log.h"

namespace {

void appendString(std::string& out, std::string_view s) {
    out += '"';
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not taken for control
    // characters; they are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {  // JSON has no such number
        out += "null";
        return;
    }
    char buf[32];
    // Whole numbers below this bound are exact in a double and fit an int64, so 3.0 is written as
    // 3. Others, such as 2.5 or 1e20, get the shortest text that reads back as the same double,
    // which fits in 32 characters.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(d));
        out.append(buf, r.ptr);
    } else {
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr);
    }
}

// The console line of a field names it with its declared type, as the property
// attributes of the record class read.
std::string fieldLine(const StoredRowField& f) {
    return std::string(f.name) + " T@\"" + std::string(f.type) + "\",&,N,V_" + std::string(f.name) + "\n";
}

}  // namespace

JSONAutoSerializer& JSONAutoSerializer::sharedSerializer() {
    static JSONAutoSerializer serializer;  // thread-safe first use; it keeps no state
    return serializer;
}

std::vector<std::string> JSONAutoSerializer::serializeRows(
    const StoredRowLayout& layout, std::size_t count,
    FunctionRef<FieldValue(std::size_t row, std::size_t field)> valueOf) const {
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        std::string out = "{";
        for (std::size_t f = 0; f < layout.fields.size(); ++f) {
            const StoredRowField& field = layout.fields[f];
            if (r == 0) fnd::Log::line([&] { return fieldLine(field); });
            if (f) out += ',';
            appendString(out, field.name);
            out += ':';
            // A text value is only a view. It is copied into out before valueOf is called again,
            // so the caller may reuse its buffer for the next field.
            const FieldValue value = valueOf(r, f);
            if (const auto* text = std::get_if<std::string_view>(&value)) appendString(out, *text);
            else if (const auto* number = std::get_if<double>(&value)) appendNumber(out, *number);
            else out += "null";
        }
        out += '}';
        texts.push_back(std::move(out));
    }
    fnd::Log::line([&] {
        return "JSONAutoSerializer: " + std::to_string(count) + " rows" +
               (count ? " of " + std::string(layout.name) : std::string());
    });
    return texts;
}
