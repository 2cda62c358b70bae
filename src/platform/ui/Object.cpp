#include "platform/ui/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeindex>
#include <typeinfo>

namespace ui {

namespace {

// The last name of a qualified one, outside any template's arguments.
std::string lastName(const std::string& qualified) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') start = i + 2;
    }
    return qualified.substr(start);
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return lastName(out);
}

}  // namespace

std::string Object::className() const {
    // Views live on the main thread, but tests may ask from any: each thread keeps its own.
    thread_local std::map<std::type_index, std::string> names;
    const std::type_info& type = typeid(*this);
    auto it = names.find(type);
    if (it == names.end()) it = names.emplace(type, demangled(type)).first;
    return it->second;
}

}  // namespace ui
