#pragma once
// Property lists as they are written byte by byte, for what the writer never makes: lists
// nested far deeper than a reader takes, as XML and in the binary form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `levels` arrays, each the only item of the one around it, as XML.
inline std::string nestedXmlList(std::size_t levels) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    xml.reserve(xml.size() + levels * 15 + 8);
    for (std::size_t i = 0; i < levels; ++i) xml += "<array>";
    for (std::size_t i = 0; i < levels; ++i) xml += "</array>";
    return xml + "</plist>\n";
}

// A binary list whose objects are all arrays: arrays[i] holds the references of object i;
// object 0 is the root. References and offsets take four bytes.
inline std::string binaryArrays(const std::vector<std::vector<std::uint32_t>>& arrays) {
    std::string out = "bplist00";
    const auto put = [&out](std::uint64_t n, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    std::vector<std::uint64_t> offsets;
    for (const auto& refs : arrays) {
        offsets.push_back(out.size());
        if (refs.size() < 15) {
            out += static_cast<char>(0xA0 | refs.size());
        } else {
            out += static_cast<char>(0xAF);
            out += static_cast<char>(0x12);  // the count, as a four-byte integer
            put(refs.size(), 4);
        }
        for (const std::uint32_t ref : refs) put(ref, 4);
    }
    const std::uint64_t table = out.size();
    for (const std::uint64_t offset : offsets) put(offset, 4);
    out += std::string(6, '\0');
    out += static_cast<char>(4);  // offset size
    out += static_cast<char>(4);  // reference size
    put(arrays.size(), 8);
    put(0, 8);  // the root
    put(table, 8);
    return out;
}

// `levels` arrays, each the only item of the one around it, in the binary form.
inline std::string nestedBinaryList(std::size_t levels) {
    std::vector<std::vector<std::uint32_t>> arrays(levels);
    for (std::size_t i = 0; i + 1 < levels; ++i) arrays[i] = {static_cast<std::uint32_t>(i + 1)};
    return binaryArrays(arrays);
}

}  // namespace testsupport
