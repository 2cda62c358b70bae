#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Base64.h"

namespace fnd {

namespace {
using json = nlohmann::json;

// Deeper documents are refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 512;

struct TooDeep {};

Value fromJson(const json& j, int depth) {
    if (depth > kMaxDepth) throw TooDeep{};
    switch (j.type()) {
        case json::value_t::null: return Value::null();
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer: return Value(j.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(u));
            return Value(static_cast<double>(u));
        }
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: {
            ValueList list;
            list.reserve(j.size());
            for (const auto& e : j) list.push_back(fromJson(e, depth + 1));
            return Value(std::move(list));
        }
        case json::value_t::object: {
            ValueMap map;
            for (auto it = j.begin(); it != j.end(); ++it) map.emplace(it.key(), fromJson(it.value(), depth + 1));
            return Value(std::move(map));
        }
        case json::value_t::binary: {
            const auto& b = j.get_binary();
            return Value(Bytes(b.begin(), b.end()));
        }
        default: return Value();
    }
}

json toJsonValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Absent:
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Text: return *v.text();
        case Value::Kind::Integer: return *v.integer();
        case Value::Kind::Real: return *v.real();
        case Value::Kind::Boolean: return *v.boolean();
        case Value::Kind::Bytes: return base64Encode(*v.bytes());
        case Value::Kind::List: {
            json a = json::array();
            for (const auto& e : *v.list()) a.push_back(toJsonValue(e));
            return a;
        }
        case Value::Kind::Map: {
            json o = json::object();
            for (const auto& [k, e] : *v.map()) {
                if (e.isAbsent()) continue;
                o[k] = toJsonValue(e);
            }
            return o;
        }
    }
    return nullptr;
}
}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error) {
    // The parser itself is iterative; count the nesting first so the conversion below
    // never recurses past kMaxDepth.
    try {
        auto cb = [](int d, json::parse_event_t ev, json&) {
            if ((ev == json::parse_event_t::object_start || ev == json::parse_event_t::array_start) &&
                d > kMaxDepth)
                throw TooDeep{};
            return true;
        };
        json j = json::parse(text.begin(), text.end(), cb);
        return fromJson(j, 0);
    } catch (const TooDeep&) {
        if (error) *error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

std::string toJson(const Value& value, bool pretty) {
    return toJsonValue(value).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

}  // namespace fnd
