// Prints, as C++ on standard output, the advance of every character the drawing font's
// face has a glyph for: runs of consecutive code points with one advance, in the face's
// units. The font has one face: fontconfig makes bold by thickening its glyphs, which keeps
// their advances, so one table serves every weight; a font with a bold face of its own is
// refused. The kit measures text with this table so that it lays text out at the
// advances the renderer draws the glyphs at. Control characters are left out: they are
// never drawn. Then the advance of an emoji picture, in ems, as the emoji font that
// fontconfig falls back on draws each of its pictures; and what pango draws as one such
// picture: the characters the face lacks that it draws so alone, or with the text-style
// selector, and the sequences it joins into one (the font's ligatures, a flag of any two
// regional indicators, a character with the emoji-style selector). Each is laid out through
// pango, as the renderer draws it, and kept only when it comes out as one picture.
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kFamily = "WenQuanYi Micro Hei";
constexpr const char* kEmojiFamily = "Noto Color Emoji";

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "gen_font_advances: %s\n", what);
    std::exit(1);
}

struct Run {
    hb_codepoint_t first, last;
    unsigned units;
};

// The file and index of the face fontconfig gives for the family at the weight.
FcPattern* matchFamily(const char* family, const char* wanted, int weight = FC_WEIGHT_REGULAR) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch ||
        FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        die("the font is not installed");
    if (std::string_view(reinterpret_cast<const char*>(found)) != wanted) die("fontconfig offers another font");
    return match;
}

hb_face_t* faceOf(FcPattern* match) {
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    return face;
}

// The emoji font's advance and units per em: each of its pictures is as wide.
void emojiAdvance(unsigned& units, unsigned& upem) {
    FcPattern* match = matchFamily("emoji", kEmojiFamily);
    hb_face_t* face = faceOf(match);
    hb_font_t* font = hb_font_create(face);
    upem = hb_face_get_upem(face);
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(font, 0x1F600, &glyph)) die("the emoji font has no smiling face");
    units = static_cast<unsigned>(hb_font_get_glyph_h_advance(font, glyph));
    hb_font_destroy(font);
    hb_face_destroy(face);
    FcPatternDestroy(match);
}

// Whether fontconfig draws the family's bold with the regular face, made heavier.
bool boldIsTheRegularFace(FcPattern* regular) {
    FcPattern* bold = matchFamily(kFamily, kFamily, FC_WEIGHT_BOLD);
    FcChar8 *regularFile = nullptr, *boldFile = nullptr;
    int regularIndex = 0, boldIndex = 0;
    FcBool embolden = FcFalse;
    FcPatternGetString(regular, FC_FILE, 0, &regularFile);
    FcPatternGetString(bold, FC_FILE, 0, &boldFile);
    FcPatternGetInteger(regular, FC_INDEX, 0, &regularIndex);
    FcPatternGetInteger(bold, FC_INDEX, 0, &boldIndex);
    FcPatternGetBool(bold, FC_EMBOLDEN, 0, &embolden);
    const bool same = regularFile && boldFile && FcStrCmp(regularFile, boldFile) == 0 && regularIndex == boldIndex &&
                      embolden == FcTrue;
    FcPatternDestroy(bold);
    return same;
}

// ---- What pango draws as one picture of the emoji font

constexpr char32_t kTextStyle = 0xFE0E, kEmojiStyle = 0xFE0F;

// Big-endian numbers of an OpenType table.
struct Table {
    const std::uint8_t* data = nullptr;
    unsigned size = 0;
    unsigned u16(unsigned at) const {
        if (at + 2 > size) die("the emoji font's GSUB table is cut short");
        return static_cast<unsigned>(data[at] << 8 | data[at + 1]);
    }
    unsigned u32(unsigned at) const { return u16(at) << 16 | u16(at + 2); }
};

// The glyphs a coverage table lists, in coverage order.
std::vector<unsigned> coverage(const Table& t, unsigned at) {
    std::vector<unsigned> out;
    const unsigned format = t.u16(at), count = t.u16(at + 2);
    for (unsigned i = 0; i < count; ++i) {
        if (format == 1) {
            out.push_back(t.u16(at + 4 + 2 * i));
        } else if (format == 2) {
            const unsigned first = t.u16(at + 4 + 6 * i), last = t.u16(at + 6 + 6 * i);
            for (unsigned g = first; g <= last; ++g) out.push_back(g);
        } else {
            die("the emoji font has a coverage table of an unknown format");
        }
    }
    return out;
}

// The glyph sequences of the ligature substitution at `at`, each with its first glyph.
void ligatures(const Table& t, unsigned at, std::vector<std::vector<unsigned>>& out) {
    if (t.u16(at) != 1) die("the emoji font has a ligature table of an unknown format");
    const std::vector<unsigned> firsts = coverage(t, at + t.u16(at + 2));
    const unsigned sets = t.u16(at + 4);
    for (unsigned s = 0; s < sets && s < firsts.size(); ++s) {
        const unsigned set = at + t.u16(at + 6 + 2 * s);
        for (unsigned l = 0, n = t.u16(set); l < n; ++l) {
            const unsigned ligature = set + t.u16(set + 2 + 2 * l);
            std::vector<unsigned> glyphs{firsts[s]};
            for (unsigned c = 1, count = t.u16(ligature + 2); c < count; ++c)
                glyphs.push_back(t.u16(ligature + 2 + 2 * c));
            out.push_back(std::move(glyphs));
        }
    }
}

// Every ligature of the font's GSUB table, as glyph sequences.
std::vector<std::vector<unsigned>> fontLigatures(hb_face_t* face) {
    hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('G', 'S', 'U', 'B'));
    unsigned length = 0;
    const Table t{reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(blob, &length)), length};
    std::vector<std::vector<unsigned>> out;
    if (t.size == 0) die("the emoji font has no GSUB table");
    const unsigned list = t.u16(8);
    for (unsigned i = 0, n = t.u16(list); i < n; ++i) {
        const unsigned lookup = list + t.u16(list + 2 + 2 * i);
        const unsigned type = t.u16(lookup);
        for (unsigned s = 0, count = t.u16(lookup + 4); s < count; ++s) {
            unsigned sub = lookup + t.u16(lookup + 6 + 2 * s);
            unsigned subType = type;
            if (type == 7) {  // an extension: the subtable lies further on
                subType = t.u16(sub + 2);
                sub += t.u32(sub + 4);
            }
            if (subType == 4) ligatures(t, sub, out);
        }
    }
    hb_blob_destroy(blob);
    return out;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Text laid out by pango in the drawing font, as the renderer lays out what the face lacks.
class Pango {
public:
    Pango() {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        layout_ = pango_layout_new(context);
        g_object_unref(context);
        g_object_unref(map);
        PangoFontDescription* desc = pango_font_description_from_string(kFamily);
        pango_font_description_set_absolute_size(desc, 20 * PANGO_SCALE);
        pango_layout_set_font_description(layout_, desc);
        pango_font_description_free(desc);
    }
    Pango(const Pango&) = delete;
    Pango& operator=(const Pango&) = delete;
    ~Pango() { g_object_unref(layout_); }

    // Whether pango draws the text as one picture of the emoji font and nothing else that
    // takes room.
    bool onePicture(const std::u32string& text) {
        const std::string bytes = utf8(text);
        pango_layout_set_text(layout_, bytes.data(), static_cast<int>(bytes.size()));
        int pictures = 0, others = 0;
        PangoLayoutIter* it = pango_layout_get_iter(layout_);
        do {
            const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
            if (!run) continue;
            PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
            const bool emoji = std::string_view(pango_font_description_get_family(desc)) == kEmojiFamily;
            pango_font_description_free(desc);
            for (int g = 0; g < run->glyphs->num_glyphs; ++g)
                if (run->glyphs->glyphs[g].geometry.width != 0) ++(emoji ? pictures : others);
        } while (pango_layout_iter_next_run(it));
        pango_layout_iter_free(it);
        return pictures == 1 && others == 0;
    }

private:
    PangoLayout* layout_ = nullptr;
};

struct Range {
    char32_t first, last;
};

void addTo(std::vector<Range>& ranges, char32_t c) {
    if (!ranges.empty() && ranges.back().last + 1 == c) ranges.back().last = c;
    else ranges.push_back(Range{c, c});
}

std::u32string withoutEmojiStyle(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text)
        if (c != kEmojiStyle) out += c;
    return out;
}

// The pictures pango draws, from the emoji font and the drawing face (`drawn`: the
// characters the face has).
struct Pictures {
    std::vector<Range> alone, asText;
    std::vector<std::u32string> joined;  // without the emoji-style selector but where one is needed
};

Pictures emojiPictures(hb_set_t* drawn) {
    FcPattern* match = matchFamily("emoji", kEmojiFamily);
    hb_face_t* face = faceOf(match);
    hb_font_t* font = hb_font_create(face);
    hb_set_t* characters = hb_set_create();
    hb_face_collect_unicodes(face, characters);
    std::map<unsigned, char32_t> characterOf;
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, c, &glyph)) characterOf.emplace(glyph, c);
    }

    Pango pango;
    Pictures out;
    std::vector<std::u32string> joined;
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
        const auto ch = static_cast<char32_t>(c);
        if (c < 0x20) continue;
        const bool faceHasIt = hb_set_has(drawn, c);
        const bool alone = !faceHasIt && pango.onePicture(std::u32string(1, ch));
        if (alone) addTo(out.alone, ch);
        if (!faceHasIt && pango.onePicture(std::u32string{ch, kTextStyle})) addTo(out.asText, ch);
        // The emoji-style selector makes a picture of what is none alone.
        if (!alone && pango.onePicture(std::u32string{ch, kEmojiStyle}))
            joined.push_back(std::u32string{ch, kEmojiStyle});
    }
    // The font's ligatures, the selectors left out (the shaping passes over them), and with
    // one after the first character where pango asks for it (a keycap).
    std::size_t dropped = 0;
    for (const std::vector<unsigned>& glyphs : fontLigatures(face)) {
        std::u32string text;
        for (unsigned g : glyphs) {
            const auto found = characterOf.find(g);
            if (found == characterOf.end()) break;
            text += found->second;
        }
        text = withoutEmojiStyle(text);
        if (text.size() != glyphs.size() || text.size() < 2) {
            ++dropped;
        } else if (pango.onePicture(text)) {
            joined.push_back(text);
        } else if (std::u32string selected = text.substr(0, 1) + kEmojiStyle + text.substr(1);
                   pango.onePicture(selected)) {
            joined.push_back(selected);
        } else {
            ++dropped;
        }
    }
    // A flag of any two regional indicators, the font's own or its picture of an unknown one.
    for (char32_t a = 0x1F1E6; a <= 0x1F1FF; ++a)
        for (char32_t b = 0x1F1E6; b <= 0x1F1FF; ++b)
            if (pango.onePicture(std::u32string{a, b})) joined.push_back(std::u32string{a, b});
    std::sort(joined.begin(), joined.end());
    joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
    out.joined = std::move(joined);
    std::fprintf(stderr, "gen_font_advances: %zu ligatures pango does not draw as one picture\n", dropped);

    hb_set_destroy(characters);
    hb_font_destroy(font);
    hb_face_destroy(face);
    FcPatternDestroy(match);
    return out;
}

void printRanges(const char* what, const char* name, const std::vector<Range>& ranges) {
    std::printf("%s", what);
    std::printf("const CodePoints %s[] = {\n", name);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        std::printf("%s{0x%04X, 0x%04X},%s", i % 5 == 0 ? "    " : " ", static_cast<unsigned>(ranges[i].first),
                    static_cast<unsigned>(ranges[i].last), i % 5 == 4 || i + 1 == ranges.size() ? "\n" : "");
    std::printf("};\nconst std::size_t %sCount = sizeof %s / sizeof %s[0];\n\n", name, name, name);
}

}  // namespace

int main() {
    FcPattern* match = matchFamily(kFamily, kFamily);
    if (!boldIsTheRegularFace(match)) die("the font has a bold face of its own, with advances the table does not hold");
    hb_face_t* face = faceOf(match);
    hb_font_t* font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    hb_set_t* characters = hb_set_create();
    hb_face_collect_unicodes(face, characters);

    std::vector<Run> runs;
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font, c, &glyph)) continue;
        const auto units = static_cast<unsigned>(hb_font_get_glyph_h_advance(font, glyph));
        if (!runs.empty() && runs.back().last + 1 == c && runs.back().units == units) runs.back().last = c;
        else runs.push_back(Run{c, c, units});
    }

    std::printf(
        "// Generated by tools/font_advances from the face of \"%s\" (bold draws it heavier)\n"
        "// and from the emoji font as pango draws it.\n"
        "// Do not edit by hand: run the generator again when a font changes.\n"
        "#include \"platform/ui/FontAdvances.h\"\n\n"
        "namespace ui::fontadvances {\n\n"
        "const double kUnitsPerEm = %u;\n\n"
        "// First and last code point of each run, and the advance of its characters.\n"
        "const Run kRuns[] = {\n",
        kFamily, upem);
    for (std::size_t i = 0; i < runs.size(); ++i)
        std::printf("%s{0x%04X, 0x%04X, %u},%s", i % 4 == 0 ? "    " : " ", runs[i].first, runs[i].last, runs[i].units,
                    i % 4 == 3 || i + 1 == runs.size() ? "\n" : "");
    unsigned emojiUnits = 0, emojiUpem = 0;
    emojiAdvance(emojiUnits, emojiUpem);
    std::printf(
        "};\n\nconst std::size_t kRunCount = sizeof kRuns / sizeof kRuns[0];\n\n"
        "// Every picture of the emoji font \"%s\" is as wide, in ems.\n"
        "const double kEmojiEms = %u.0 / %u;\n\n",
        kEmojiFamily, emojiUnits, emojiUpem);

    const Pictures pictures = emojiPictures(characters);
    printRanges("// The characters the face lacks that pango draws alone as one emoji picture.\n", "kEmojiAlone",
                pictures.alone);
    printRanges("// Those it draws so with the text-style selector after them.\n", "kEmojiAsText", pictures.asText);
    std::printf(
        "// The sequences pango draws as one emoji picture, sorted: without the emoji-style selector\n"
        "// (the font's shaping passes over it), but for one that must follow the first character.\n"
        "const std::u32string_view kJoined[] = {\n");
    std::size_t longest = 0;
    for (const std::u32string& sequence : pictures.joined) {
        longest = std::max(longest, sequence.size());
        std::printf("    U\"");
        for (char32_t c : sequence) {
            if (c > 0x20 && c < 0x7F && c != '"' && c != '\\') std::printf("%c", static_cast<char>(c));
            else if (c <= 0xFFFF) std::printf("\\u%04X", static_cast<unsigned>(c));
            else std::printf("\\U%08X", static_cast<unsigned>(c));
        }
        std::printf("\",\n");
    }
    std::printf(
        "};\nconst std::size_t kJoinedCount = sizeof kJoined / sizeof kJoined[0];\n"
        "const std::size_t kLongestJoined = %zu;\n\n}  // namespace ui::fontadvances\n",
        longest);

    hb_set_destroy(characters);
    hb_font_destroy(font);
    hb_face_destroy(face);
    FcPatternDestroy(match);
    return 0;
}
