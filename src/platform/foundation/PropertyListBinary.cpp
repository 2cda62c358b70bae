// Binary property lists ("bplist00"): a header, the objects, a table of their offsets and a
// trailer that says where the table is, how wide its entries and the objects' references
// are, how many objects there are and which is the root. Every offset, reference and count
// is checked against the bytes before it is used. Objects may be shared: one is built again
// wherever it is referred to, so the objects built and the bytes of their texts and data are
// counted each time, within bounds, and a container that holds itself is refused. The writer
// makes the lists whose texts XML cannot hold.
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListReaders.h"
#include "platform/foundation/Utf8.h"

namespace fnd::plist {

namespace {

class BinaryReader {
public:
    BinaryReader(std::string_view bytes, Mended& mended) : b_(bytes), mended_(mended) {}

    std::optional<Value> read(std::string& why) {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (b_.size() < kHeader + kTrailer) return refused(why, notAPropertyList("cut short"));
        const std::size_t trailer = b_.size() - kTrailer;
        offsetSize_ = byte(trailer + 6);
        refSize_ = byte(trailer + 7);
        objects_ = number(trailer + 8, 8);
        const std::uint64_t root = number(trailer + 16, 8);
        table_ = number(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || objects_ == 0 || root >= objects_ ||
            table_ < kHeader || table_ >= trailer || objects_ > (trailer - table_) / offsetSize_)
            return refused(why, notAPropertyList("a trailer out of place"));
        onPath_.assign(objects_, false);
        std::optional<Value> v = object(root, 0);
        if (!v) return refused(why, std::move(why_));
        if (mended_.characters > 0) mended_.first = "the text at byte " + std::to_string(mended_.firstAt);
        return v;
    }

private:
    struct Run {
        std::uint64_t count = 0, at = 0;  // how many items, and where the first begins
    };

    static std::optional<Value> refused(std::string& why, std::string reason) {
        why = std::move(reason);
        return std::nullopt;
    }
    std::optional<Value> fail(std::string reason) {
        if (why_.empty()) why_ = std::move(reason);
        return std::nullopt;
    }

    std::uint8_t byte(std::uint64_t at) const { return static_cast<std::uint8_t>(b_[at]); }
    // Big-endian, of 1 to 8 bytes the caller has checked are there.
    std::uint64_t number(std::uint64_t at, std::uint64_t size) const {
        std::uint64_t n = 0;
        for (std::uint64_t i = 0; i < size; ++i) n = n << 8 | byte(at + i);
        return n;
    }
    // Whether `size` bytes from `at` lie among the objects, before the offset table.
    bool within(std::uint64_t at, std::uint64_t size) const { return at <= table_ && size <= table_ - at; }

    // The items of an object with a count: in the marker's low half, or past 15 as the
    // integer object that follows it. Each item takes `unit` bytes.
    std::optional<Run> run(std::uint64_t at, std::uint64_t unit) const {
        Run r{byte(at) & 0x0Fu, at + 1};
        if (r.count == 0x0F) {
            if (!within(r.at, 1) || (byte(r.at) & 0xF0) != 0x10 || (byte(r.at) & 0x0F) > 3) return std::nullopt;
            const std::uint64_t size = std::uint64_t{1} << (byte(r.at) & 0x0F);
            if (!within(r.at + 1, size)) return std::nullopt;
            r.count = number(r.at + 1, size);
            r.at += 1 + size;
        }
        if (!within(r.at, 0) || r.count > (table_ - r.at) / unit) return std::nullopt;
        return r;
    }

    bool spend(std::uint64_t bytes) {
        if (bytes > kMaxPropertyListTextBytes - textBytes_) return false;
        textBytes_ += bytes;
        return true;
    }

    std::optional<Value> text(std::uint64_t at, bool wide);
    std::optional<Value> container(std::uint64_t index, std::uint64_t at, std::size_t depth);
    std::optional<Value> object(std::uint64_t index, std::size_t depth);

    std::string_view b_;
    Mended& mended_;
    std::uint64_t offsetSize_ = 0, refSize_ = 0, objects_ = 0, table_ = 0;
    std::vector<bool> onPath_;  // the containers being built, from the root down
    std::size_t built_ = 0;
    std::uint64_t textBytes_ = 0;
    std::string why_;
};

// ASCII (one byte a character) or UTF-16, big-endian; any character, a NUL among them. A
// byte past ASCII in the first or an unpaired surrogate in the second is no character: it is
// read as U+FFFD, as a reader of UTF-16 from the network shows it, and counted.
std::optional<Value> BinaryReader::text(std::uint64_t at, bool wide) {
    const auto r = run(at, wide ? 2 : 1);
    if (!r) return fail(notAPropertyList("a text out of place"));
    // Each unit is one byte of UTF-8 at least; what the text takes is counted once it is made.
    if (r->count > kMaxPropertyListTextBytes - textBytes_) return fail(tooManyBytes());
    std::string out;
    if (!wide) {
        out.assign(b_.substr(r->at, r->count));
        if (std::any_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            std::string mended;
            for (const char c : out) {
                if (static_cast<unsigned char>(c) < 0x80) {
                    mended += c;
                } else {
                    mended_.add(at);
                    appendUtf8(mended, 0xFFFD);
                }
            }
            out = std::move(mended);
        }
    } else {
        out.reserve(r->count);
        for (std::uint64_t i = 0; i < r->count; ++i) {
            char32_t c = static_cast<char32_t>(number(r->at + 2 * i, 2));
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < r->count) {
                const auto low = static_cast<char32_t>(number(r->at + 2 * (i + 1), 2));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (c >= 0xD800 && c <= 0xDFFF) {
                mended_.add(at);
                c = 0xFFFD;
            }
            appendUtf8(out, c);
        }
    }
    if (!spend(out.size())) return fail(tooManyBytes());
    return Value(std::move(out));
}

std::optional<Value> BinaryReader::container(std::uint64_t index, std::uint64_t at, std::size_t depth) {
    const bool dictionary = (byte(at) & 0xF0) == 0xD0;
    const auto r = run(at, refSize_ * (dictionary ? 2 : 1));
    if (!r) return fail(notAPropertyList("a container out of place"));
    if (depth + 1 > kMaxPropertyListNesting) return fail(tooDeep());
    onPath_[index] = true;
    const auto child = [&](std::uint64_t i) -> std::optional<Value> {
        const std::uint64_t ref = number(r->at + i * refSize_, refSize_);
        if (ref >= objects_) return fail(notAPropertyList("a reference out of place"));
        return object(ref, depth + 1);
    };
    std::optional<Value> out;
    if (dictionary) {
        ValueMap map;
        for (std::uint64_t i = 0; i < r->count; ++i) {
            std::optional<Value> key = child(i);
            if (key && !key->isText()) return fail(notAPropertyList("a key that is no text"));
            std::optional<Value> value = key ? child(r->count + i) : std::nullopt;
            if (!value) return std::nullopt;
            map.insert_or_assign(*key->text(), std::move(*value));
        }
        out = Value(std::move(map));
    } else {
        ValueList list;
        // The count is the file's word: room is made for what the bound lets be built.
        list.reserve(std::min<std::uint64_t>(r->count, kMaxPropertyListObjects - built_));
        for (std::uint64_t i = 0; i < r->count; ++i) {
            std::optional<Value> item = child(i);
            if (!item) return std::nullopt;
            list.push_back(std::move(*item));
        }
        out = Value(std::move(list));
    }
    onPath_[index] = false;
    return out;
}

std::optional<Value> BinaryReader::object(std::uint64_t index, std::size_t depth) {
    if (++built_ > kMaxPropertyListObjects) return fail(tooManyObjects());
    if (onPath_[index]) return fail(notAPropertyList("a container that holds itself"));
    const std::uint64_t at = number(table_ + index * offsetSize_, offsetSize_);
    if (at < 8 || !within(at, 1)) return fail(notAPropertyList("an offset out of place"));
    const std::uint8_t marker = byte(at);
    const unsigned low = marker & 0x0F;
    const auto sized = [&](std::uint64_t size) { return within(at + 1, size); };
    switch (marker >> 4) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09) return Value(marker == 0x09);
        break;
    case 0x1: {
        // 1, 2 and 4 bytes unsigned, 8 signed; of 16, the low 8 bytes.
        if (low > 4 || !sized(std::uint64_t{1} << low)) break;
        const std::uint64_t size = std::uint64_t{1} << low;
        return Value(
            static_cast<std::int64_t>(number(at + 1 + (size > 8 ? size - 8 : 0), std::min<std::uint64_t>(size, 8))));
    }
    case 0x2:
    case 0x3:
        if ((low == 2 && marker >> 4 == 0x2 && sized(4)) || (low == 3 && sized(8))) {
            double d = 0;
            if (low == 2) {
                const auto bits = static_cast<std::uint32_t>(number(at + 1, 4));
                float f = 0;
                static_assert(sizeof f == sizeof bits);
                std::memcpy(&f, &bits, sizeof f);
                d = f;
            } else {
                const std::uint64_t bits = number(at + 1, 8);
                std::memcpy(&d, &bits, sizeof d);
            }
            return Value(marker >> 4 == 0x3 ? d + kSecondsFrom1970To2001 : d);  // a date counts from 2001
        }
        break;
    case 0x4: {
        const auto r = run(at, 1);
        if (!r) return fail(notAPropertyList("data out of place"));
        if (!spend(r->count)) return fail(tooManyBytes());
        const auto* data = reinterpret_cast<const std::uint8_t*>(b_.data()) + r->at;
        return Value(Bytes(data, data + r->count));
    }
    case 0x5:
    case 0x6: return text(at, marker >> 4 == 0x6);
    case 0x8:
        if (low < 8 && sized(low + 1)) return Value(static_cast<std::int64_t>(number(at + 1, low + 1)));
        break;
    case 0xA:
    case 0xC:  // a set, read as the list it is written as
    case 0xD: return container(index, at, depth);
    default: break;
    }
    return fail(notAPropertyList("an object of no kind read here"));
}

// Each object is written once, after those it refers to, and numbered before them: the root
// is object 0. Integers take 1, 2 or 4 bytes unsigned, or 8; reals 8; texts are ASCII or
// UTF-16; references and offsets as few bytes as their largest needs.
class BinaryWriter {
public:
    std::string write(const Value& root) {
        refSize_ = bytesFor(count(root) - 1);
        out_ = "bplist00";
        add(root);
        const std::uint64_t table = out_.size();
        const int offsetSize = bytesFor(table);
        for (const std::uint64_t offset : offsets_) put(offset, offsetSize);
        out_.append(6, '\0');
        out_ += static_cast<char>(offsetSize);
        out_ += static_cast<char>(refSize_);
        put(offsets_.size(), 8);
        put(0, 8);
        put(table, 8);
        return std::move(out_);
    }

private:
    static bool written(const Value& v) { return !v.isNull() && !v.isAbsent(); }
    static int bytesFor(std::uint64_t n) { return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x100000000 ? 4 : 8; }

    // Objects written for `v`: itself, and what it holds.
    static std::uint64_t count(const Value& v) {
        std::uint64_t n = 1;
        if (const auto* list = v.list()) {
            for (const Value& item : *list) n += written(item) ? count(item) : 0;
        } else if (const auto* map = v.map()) {
            for (const auto& [key, member] : *map) n += written(member) ? 1 + count(member) : 0;
        }
        return n;
    }

    void put(std::uint64_t n, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out_ += static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    // A marker of `kind` (its high half) and a count: in its low half, or past 14 as an integer.
    void counted(unsigned kind, std::uint64_t count) {
        if (count < 15) {
            out_ += static_cast<char>(kind | count);
            return;
        }
        out_ += static_cast<char>(kind | 0x0F);
        integer(count);
    }
    void integer(std::uint64_t n) {
        const int bytes = bytesFor(n);
        out_ += static_cast<char>(0x10 | (bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3));
        put(n, bytes);
    }
    void text(std::string_view utf8) {
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            counted(0x50, utf8.size());
            out_.append(utf8);
            return;
        }
        std::u16string units;
        const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
        const auto length = static_cast<std::int32_t>(utf8.size());
        for (std::int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT_UNSAFE(s, i, c);
            if (c > 0xFFFF) {
                units += static_cast<char16_t>(U16_LEAD(c));
                units += static_cast<char16_t>(U16_TRAIL(c));
            } else {
                units += static_cast<char16_t>(c);
            }
        }
        counted(0x60, units.size());
        for (const char16_t unit : units) put(unit, 2);
    }

    // Writes `v` (and first what it holds); its number.
    std::uint64_t add(const Value& v) {
        const std::uint64_t index = offsets_.size();
        offsets_.push_back(0);
        std::vector<std::uint64_t> refs;
        if (const auto* list = v.list()) {
            for (const Value& item : *list)
                if (written(item)) refs.push_back(add(item));
        } else if (const auto* map = v.map()) {
            std::vector<std::uint64_t> values;
            for (const auto& [key, member] : *map) {
                if (!written(member)) continue;
                refs.push_back(add(Value(key)));
                values.push_back(add(member));
            }
            refs.insert(refs.end(), values.begin(), values.end());
        }
        offsets_[index] = out_.size();
        switch (v.kind()) {
        case Value::Kind::List: counted(0xA0, refs.size()); break;
        case Value::Kind::Map:
        case Value::Kind::Null:
        case Value::Kind::Absent: counted(0xD0, refs.size() / 2); break;  // a root of nothing: an empty dictionary
        case Value::Kind::Text: text(*v.text()); break;
        case Value::Kind::Integer:
            if (*v.integer() >= 0) {
                integer(static_cast<std::uint64_t>(*v.integer()));
            } else {
                out_ += '\x13';
                put(static_cast<std::uint64_t>(*v.integer()), 8);
            }
            break;
        case Value::Kind::Real: {
            const double d = *v.real();
            std::uint64_t bits = 0;
            static_assert(sizeof bits == sizeof d);
            std::memcpy(&bits, &d, sizeof bits);
            out_ += '\x23';
            put(bits, 8);
            break;
        }
        case Value::Kind::Boolean: out_ += *v.boolean() ? '\x09' : '\x08'; break;
        case Value::Kind::Bytes:
            counted(0x40, v.bytes()->size());
            out_.append(reinterpret_cast<const char*>(v.bytes()->data()), v.bytes()->size());
            break;
        }
        for (const std::uint64_t ref : refs) put(ref, refSize_);
        return index;
    }

    std::string out_;
    std::vector<std::uint64_t> offsets_;
    int refSize_ = 1;
};

}  // namespace

std::optional<Value> readBinary(std::string_view bytes, std::string& why, Mended& mended) {
    return BinaryReader(bytes, mended).read(why);
}

std::string writeBinary(const Value& value) { return BinaryWriter().write(value); }

}  // namespace fnd::plist
