// Generates the two pinyin tables of NQFirstLetter from ICU's Han-Latin transliteration
// and the GB2312 code order, and prints them as C++ on standard output.
//
// - First letters: one initial per code point U+4E00..U+9FA5, from the character's
//   reading, with common surname readings corrected by kOverrides.
// - Level-1 area (rows 16..55): GB2312 orders these characters by pinyin, so each
//   syllable is one run of codes. The readings ICU gives a few polyphones disagree with
//   their place in that order; the runs are therefore fitted to the code order (the
//   monotone labelling that agrees with the most readings), and the position decides.
// - Level-2 area (rows 56..87): one reading per code.
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Readings ICU gives that are wrong for the character as a surname, which is how the
// tables are used (names of people).
const std::map<std::u16string, std::string> kOverrides = {
    {u"曾", "zeng"}, {u"单", "shan"}, {u"解", "xie"},  {u"仇", "qiu"},  {u"区", "ou"},  {u"朴", "piao"},
    {u"查", "zha"},  {u"覃", "qin"},  {u"翟", "zhai"}, {u"缪", "miao"}, {u"阚", "kan"}, {u"隗", "wei"},
    {u"盖", "ge"},   {u"秘", "bi"},   {u"繁", "po"},   {u"召", "shao"}, {u"卜", "bu"},
};

// Characters ICU has no reading for: unit compounds read as their two syllables, and
// two characters without a Mandarin reading, which ICU's pinyin collation sorts last (z).
const std::map<char32_t, std::string> kMissing = {
    {U'兙', "shike"}, {U'兡', "baike"}, {U'嗧', "jialun"}, {U'瓧', "shiwa"}, {U'瓰', "fenwa"},
    {U'瓱', "maowa"}, {U'瓼', "baiwa"}, {U'甅', "liwa"},   {U'桛', "z"},     {U'烪', "z"},
};

std::unique_ptr<icu::Transliterator> gTranslit;
UConverter* gGb = nullptr;

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "gen_pinyin_tables: %s\n", what);
    std::exit(1);
}

// Lower-case ASCII reading of one code point ("" when unknown).
std::string reading(char32_t c) {
    icu::UnicodeString s(static_cast<UChar32>(c));
    std::u16string key(reinterpret_cast<const char16_t*>(s.getBuffer()), s.length());
    if (auto it = kOverrides.find(key); it != kOverrides.end()) return it->second;
    if (auto it = kMissing.find(c); it != kMissing.end()) return it->second;
    gTranslit->transliterate(s);
    std::string out;
    s.toUTF8String(out);
    for (char ch : out)
        if (ch < 'a' || ch > 'z') return "";
    return out;
}

char32_t fromGb2312(int code) {
    const char bytes[2] = {static_cast<char>(code / 100 + 0xA0), static_cast<char>(code % 100 + 0xA0)};
    UErrorCode e = U_ZERO_ERROR;
    icu::UnicodeString s(bytes, 2, gGb, e);
    if (U_FAILURE(e) || s.length() == 0) return 0;
    UChar32 c = s.char32At(0);
    // Unassigned GB2312 codes map to private-use or replacement characters in GB18030.
    return c >= 0x4E00 && c <= 0x9FA5 ? static_cast<char32_t>(c) : 0;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct Run {
    int first, last;
    std::string syllable;
};

int editDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Fits non-decreasing syllables to the level-1 codes: fewest disagreements with the
// readings; among those, a code that agrees with neither neighbouring run joins the one
// spelt most like its reading (勒 "lei" between LAO and LE joins LE), and on a full tie
// it stays with the run before it.
std::vector<Run> levelOneRuns() {
    std::vector<int> codes;
    std::vector<std::string> readings;
    for (int row = 16; row <= 55; ++row)
        for (int pos = 1; pos <= 94; ++pos) {
            int code = row * 100 + pos;
            char32_t c = fromGb2312(code);
            if (!c) continue;  // the tail of row 55 is unassigned
            codes.push_back(code);
            readings.push_back(upper(reading(c)));
        }
    // Every syllable ICU reads anywhere may label a run: a syllable whose only GB2312
    // character ICU reads otherwise (佛 "fu" between FENG and FOU) still gets its run.
    std::set<std::string> set(readings.begin(), readings.end());
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        icu::UnicodeString s(static_cast<UChar32>(c));
        gTranslit->transliterate(s);
        std::string r;
        s.toUTF8String(r);
        if (!r.empty() && r.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) set.insert(upper(r));
    }
    std::vector<std::string> labels(set.begin(), set.end());
    const size_t n = codes.size(), m = labels.size();
    std::vector<std::vector<int>> cost(n, std::vector<int>(m));
    std::vector<std::vector<int>> from(n, std::vector<int>(m));
    for (size_t i = 0; i < n; ++i) {
        int best = 0, bestAt = 0;
        for (size_t s = 0; s < m; ++s) {
            if (i > 0 && (s == 0 || cost[i - 1][s] < best)) {
                best = cost[i - 1][s];
                bestAt = static_cast<int>(s);
            }
            cost[i][s] = best + (labels[s] == readings[i] ? 0 : 1000 + editDistance(labels[s], readings[i]));
            from[i][s] = bestAt;
        }
    }
    size_t at = 0;
    for (size_t s = 1; s < m; ++s)
        if (cost[n - 1][s] < cost[n - 1][at]) at = s;
    std::vector<size_t> label(n);
    for (size_t i = n; i-- > 0;) {
        label[i] = at;
        at = static_cast<size_t>(from[i][at]);
    }
    std::vector<Run> runs;
    for (size_t i = 0; i < n; ++i) {
        if (labels[label[i]] != readings[i])  // for review when the readings change
            std::fprintf(stderr, "%d read %s, placed in %s\n", codes[i], readings[i].c_str(), labels[label[i]].c_str());
        if (runs.empty() || runs.back().syllable != labels[label[i]])
            runs.push_back({codes[i], codes[i], labels[label[i]]});
        else runs.back().last = codes[i];
    }
    return runs;
}

}  // namespace

int main() {
    UErrorCode e = U_ZERO_ERROR;
    gTranslit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, e));
    if (U_FAILURE(e)) die("no Han-Latin transliterator");
    gGb = ucnv_open("gb18030", &e);
    if (U_FAILURE(e)) die("no GB18030 converter");

    std::string letters;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        std::string r = reading(c);
        if (r.empty()) die("a code point without a reading");
        letters += r[0];
    }

    std::vector<Run> runs = levelOneRuns();

    std::vector<std::pair<int, std::string>> level2;
    for (int row = 56; row <= 87; ++row)
        for (int pos = 1; pos <= 94; ++pos) {
            int code = row * 100 + pos;
            char32_t c = fromGb2312(code);
            if (!c) continue;
            std::string r = reading(c);
            if (!r.empty()) level2.emplace_back(code, upper(r));
        }

    std::printf(
        "// Generated by tools/pinyin_tables from ICU's Han-Latin readings and the GB2312\n"
        "// code order. Do not edit by hand: change the generator and run it again.\n"
        "#include \"common/NQFirstLetterTables.h\"\n\nnamespace nqtables {\n\n");
    std::printf("// Initials of U+4E00..U+9FA5, one letter per code point.\n");
    std::printf("const char kFirstLetters[kFirstLetterCount + 1] =\n");
    for (size_t i = 0; i < letters.size(); i += 96) std::printf("    \"%s\"\n", letters.substr(i, 96).c_str());
    std::printf("    ;\n\n");
    std::printf("const SyllableRun kLevelOneRuns[kLevelOneRunCount] = {\n");
    for (const Run& r : runs) std::printf("    {%d, %d, \"%s\"},\n", r.first, r.last, r.syllable.c_str());
    std::printf("};\n\n");
    std::printf("const SyllableCode kLevelTwoCodes[kLevelTwoCodeCount] = {\n");
    for (const auto& [code, syllable] : level2) std::printf("    {%d, \"%s\"},\n", code, syllable.c_str());
    std::printf("};\n\n}  // namespace nqtables\n");

    std::fprintf(stderr, "first letters %zu, level-1 runs %zu, level-2 codes %zu\n", letters.size(), runs.size(),
                 level2.size());
    ucnv_close(gGb);
    return 0;
}
