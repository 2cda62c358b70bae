/*
 * Keeps named values in two maps under one mutex: the defaults that code registers, and the
 * overrides laid over them by a JSON file, a map or a direct set. A load reads the file, parses it
 * and hands the resulting map to apply, which checks it against the registered defaults, so a key
 * has to be registered before a file may name it. Reads look at the overrides first and fall back
 * to the default.
 */
#include "platform/foundation/Settings.h"

#include <stdexcept>

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"

namespace fnd {

namespace {
const char* kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Absent: return "absent";
    case Value::Kind::Null: return "null";
    case Value::Kind::Text: return "text";
    case Value::Kind::Integer: return "integer";
    case Value::Kind::Real: return "number";
    case Value::Kind::Boolean: return "boolean";
    case Value::Kind::Bytes: return "bytes";
    case Value::Kind::List: return "list";
    case Value::Kind::Map: return "object";
    }
    return "?";
}

// Whether `v` may override a default of kind `want` (a whole number is a fine real).
bool fits(Value::Kind want, const Value& v) {
    if (want == Value::Kind::Null) return true;  // a default of null takes any kind
    // An integer 5 passes for a real default, and apply then stores it as 5.0; the reverse fails,
    // since an integer default takes only an integer.
    if (want == Value::Kind::Real) return v.isNumber();
    return v.kind() == want;
}
}  // namespace

Settings& Settings::instance() {
    // Never deleted, so code that runs during static destruction can still read settings.
    static auto* s = new Settings;  // static registrations in other files may run first
    return *s;
}

void Settings::registerDefault(const std::string& key, Value defaultValue, std::string description) {
    std::lock_guard lock(mutex_);
    auto it = defaults_.find(key);
    if (it != defaults_.end()) {
        // Only the kinds are compared: an integer 5222 registered again as 80 stays 5222, while a
        // text for the same key throws.
        if (it->second.kind() != defaultValue.kind())
            throw std::logic_error("setting \"" + key + "\" registered twice with different kinds");
        return;
    }
    defaults_.emplace(key, std::move(defaultValue));
    if (!description.empty()) descriptions_[key] = std::move(description);
}

bool Settings::apply(const ValueMap& overrides, std::string* error) {
    std::lock_guard lock(mutex_);
    // All or nothing: check every entry before taking any.
    for (const auto& [key, v] : overrides) {
        auto it = defaults_.find(key);
        if (it == defaults_.end()) {
            if (error) *error = "unknown setting \"" + shownInLog(key) + "\"";
            return false;
        }
        if (!fits(it->second.kind(), v)) {
            if (error)
                *error = "setting \"" + key + "\" must be " + kindName(it->second.kind()) + ", not " +
                         kindName(v.kind());
            return false;
        }
    }
    for (const auto& [key, v] : overrides) {
        const auto want = defaults_.at(key).kind();
        // The first pass found the key registered and the kind fitting, and the lock is still
        // held, so at() does not throw and real() has a value. Storing 3 as 3.0 keeps the override
        // of the same kind as its default.
        overrides_[key] = (want == Value::Kind::Real) ? Value(*v.real()) : v;
    }
    return true;
}

bool Settings::load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string text;
    bool tooLarge = false;
    if (!readFile(path, text, kMaxFileBytes, &tooLarge))
        return fail(tooLarge ? "larger than 1 MiB, not a settings file" : "cannot read the file");
    std::string why;
    auto v = parseJson(text, &why);
    if (!v) {
        // The reader's message quotes the file and can span lines; the error stays one line.
        return fail("not JSON (" + shownInLog(why, 256) + ")");
    }
    if (!v->isMap()) return fail("not a JSON object");
    // apply locks the mutex itself and it is not recursive, so load must not hold it here.
    if (!apply(*v->map(), &why)) return fail(why);
    return true;
}

void Settings::reset() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

Value Settings::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return Value();
}

std::string Settings::text(const std::string& key) const { return get(key).textOr(); }
std::int64_t Settings::integer(const std::string& key) const { return get(key).integer().value_or(0); }
bool Settings::boolean(const std::string& key) const { return get(key).boolean().value_or(false); }

void Settings::set(const std::string& key, Value v) {
    std::lock_guard lock(mutex_);
    overrides_[key] = std::move(v);
}

ValueMap Settings::all() const {
    std::lock_guard lock(mutex_);
    ValueMap out = defaults_;
    for (const auto& [k, v] : overrides_) out[k] = v;
    return out;
}

// The pointer is kept, not a copy of the characters, so k has to outlive this object, as a string
// literal does.
SettingKey::SettingKey(const char* k, Value defaultValue, const char* description) : key(k) {
    Settings::instance().registerDefault(k, std::move(defaultValue), description);
}

}  // namespace fnd
