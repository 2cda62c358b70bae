/*
 * Converts emoticons between codes, bracketed names and pictures. The two text converters scan
 * decoded characters from left to right, look candidates up in lists that bundleList caches, and
 * copy whatever they do not recognise. For drawing, pieces cuts a text into runs and
 * pictureForPiece then finds the picture of a run, reading the user defaults where the converters
 * read the bundle.
 */
#include "messaging/screens/FaceCodes.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TextMetrics.h"

std::string FaceCodes::pictureName(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "f%03d", index);
    return buf;
}

// The returned reference stays valid after the lock is released, because std::map never moves its
// entries and a stored list is not changed again. A failed read is stored too, as an empty list,
// so it is not tried a second time.
const fnd::ValueMap& FaceCodes::bundleList(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, fnd::ValueMap> lists;
    std::lock_guard lock(mutex);
    auto it = lists.find(name);
    if (it == lists.end()) {
        fnd::ValueMap list;
        if (auto value = fnd::readPropertyList(fnd::Paths::resources() + "/" + name + ".plist"))
            if (const auto* map = value->map()) list = *map;
        it = lists.emplace(name, std::move(list)).first;
    }
    return it->second;
}

namespace {

// An absent key and an entry that is no text both give "", which the callers take as unknown.
std::string lookup(const fnd::ValueMap& list, const std::string& key) {
    auto it = list.find(key);
    return it != list.end() && it->second.isText() ? *it->second.text() : std::string();
}

}  // namespace

std::string FaceCodes::namesForCodes(std::string_view text) {
    const fnd::ValueMap& names = bundleList(kFaceNamePlist);
    const std::u32string in = ui::decodeUtf8(text);
    std::u32string out;
    for (std::size_t at = 0; at < in.size();) {
        if (in[at] == U'f' && at + 4 <= in.size()) {
            const std::string name = lookup(names, ui::encodeUtf8(in.substr(at, 4)));
            if (!name.empty()) {
                out += ui::decodeUtf8(name);
                at += 4;
                continue;
            }
        }
        // After a miss only one character is copied, so a code may start right behind a stray "f":
        // in "ff003" the first "f" is copied and "f003" is tried next.
        out += in[at++];
    }
    return ui::encodeUtf8(out);
}

std::string FaceCodes::codesForNames(std::string_view text) {
    const fnd::ValueMap& codes = bundleList(kFaceSendStr);
    const std::u32string in = ui::decodeUtf8(text);
    std::u32string out;
    for (std::size_t at = 0; at < in.size();) {
        if (in[at] == U'[') {
            const auto close = in.find(U']', at);
            if (close != std::u32string::npos) {
                // The key includes both brackets. In "hi [x]" at is 3 and close is 5, so three
                // characters, "[x]", are looked up.
                const std::string code = lookup(codes, ui::encodeUtf8(in.substr(at, close + 1 - at)));
                if (!code.empty()) {
                    out += ui::decodeUtf8(code);
                    at = close + 1;
                    continue;
                }
            }
        }
        out += in[at++];
    }
    return ui::encodeUtf8(out);
}

std::vector<std::string> FaceCodes::pieces(std::string_view text) {
    std::u32string rest = ui::decodeUtf8(text);
    std::vector<std::string> out;
    for (;;) {
        const auto at = rest.find(U'f');
        if (at == std::u32string::npos) {
            out.push_back(ui::encodeUtf8(rest));
            return out;
        }
        if (at > 0) {
            out.push_back(ui::encodeUtf8(rest.substr(0, at)));
            rest.erase(0, at);
        }
        // rest begins with "f": four characters and the remainder, or the whole when short.
        if (rest.size() <= 4) {
            out.push_back(ui::encodeUtf8(rest));
            return out;
        }
        out.push_back(ui::encodeUtf8(rest.substr(0, 4)));
        rest.erase(0, 4);
    }
}

std::string FaceCodes::pictureForPiece(const std::string& piece) {
    if (piece.empty() || piece[0] != 'f') return {};
    // The local value keeps the map alive while entries points into it.
    const fnd::Value map = fnd::UserDefaults::standard().object(kFaceMapKey);
    if (const auto* entries = map.map())
        for (const auto& [picture, code] : *entries)
            if (code.isText() && *code.text() == piece) return picture;
    return {};
}
