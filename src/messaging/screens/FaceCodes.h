#pragma once
// Emoticons in their three forms: the code on the wire and in the store ("f000" to
// "f017"), the name in brackets that text fields show, and the picture a row draws. The
// bundle's property lists hold the mappings: "FaceCN" (picture name to code, kept in the
// user defaults as "FaceMap" by the keyboard), "FaceNamePlist" (code to name) and
// "FaceSendStr" (name to code). A row splits its text at every "f" into runs of four
// characters, whether or not they are codes, and draws those that are as pictures.
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

class FaceCodes {
public:
    static constexpr const char* kFaceCN = "FaceCN";
    static constexpr const char* kFaceNamePlist = "FaceNamePlist";
    static constexpr const char* kFaceSendStr = "FaceSendStr";
    static constexpr const char* kFaceMapKey = "FaceMap";
    static constexpr int kCount = 18;

    // "f%03d": the picture of the emoticon button index (0 to 17).
    static std::string pictureName(int index);
    // A property list of the bundle as a dictionary (empty when it is missing or no
    // dictionary); read once.
    static const fnd::ValueMap& bundleList(const std::string& name);

    // Codes to names ("FaceNamePlist"), for showing: each known code becomes its name; any
    // other text, an "f" that starts no known code included, stays as it is.
    static std::string namesForCodes(std::string_view text);
    // Names to codes ("FaceSendStr"), for sending: each known name in brackets becomes its
    // code; any other text, an unclosed "[" included, is sent as typed.
    static std::string codesForNames(std::string_view text);
    // A text in pieces: plain runs, and four-character runs from each "f" (a run the end
    // cuts short stays whole). "abf003c" → ab, f003, c; "" → one empty piece.
    static std::vector<std::string> pieces(std::string_view text);
    // The picture of an emoticon piece: the first name in the user defaults' "FaceMap"
    // whose code is the piece; "" when the piece is no emoticon.
    static std::string pictureForPiece(const std::string& piece);
};
