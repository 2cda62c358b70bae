/*
 * Wraps a single bool that starts as false. The constructor from bool is explicit, so no number or
 * pointer turns into a record value unnoticed, and equality compares the wrapped value.
 */
#pragma once
// The boolean value of generated records: written "true" or "false".
#include <string>

class XsdBoolean {
public:
    XsdBoolean() = default;
    explicit XsdBoolean(bool value) : boolValue_(value) {}
    static XsdBoolean initWithBool(bool value) { return XsdBoolean(value); }

    bool boolValue() const { return boolValue_; }
    void setBoolValue(bool value) { boolValue_ = value; }
    std::string stringValue() const { return boolValue_ ? "true" : "false"; }

    bool operator==(const XsdBoolean&) const = default;

private:
    bool boolValue_ = false;
};
