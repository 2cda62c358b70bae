/*
 * Turns one stored news row, a map from column name to value, into a record of optional fields.
 * Each column is looked up, passed through the NULL helpers and left unset when the result is not
 * of the wanted kind.
 */
#include "screens/notices/records/PelxSchoolNewsModel.h"

#include "common/NullHelpers.h"

namespace {

const fnd::Value& column(const fnd::ValueMap& row, const char* key) {
    // The function returns a reference, so a missing column needs a value that outlives the call.
    static const fnd::Value absent;
    auto it = row.find(key);
    return it == row.end() ? absent : it->second;
}

std::optional<std::string> textColumn(const fnd::ValueMap& row, const char* key) {
    const fnd::Value v = NULLToString(column(row, key));
    if (const std::string* s = v.text()) return *s;
    return std::nullopt;
}

std::optional<std::int64_t> numberColumn(const fnd::ValueMap& row, const char* key) {
    const fnd::Value v = NULLToNumber(column(row, key));
    return v.isNumber() || v.isBoolean() ? v.integer() : std::nullopt;
}

}  // namespace

PelxSchoolNewsModel PelxSchoolNewsModel::schoolNewsModelFromDic(const fnd::ValueMap& row) {
    PelxSchoolNewsModel m;
    m.newsId = numberColumn(row, "newsId");
    m.kcid = textColumn(row, "kcid");
    m.newsBigImage = textColumn(row, "newsBigImage");
    m.newsDate = textColumn(row, "newsDate");
    m.newsDescription = textColumn(row, "newsDescription");
    m.newsImage = textColumn(row, "newsImage");
    m.newsPublishDate = textColumn(row, "newsPublishDate");
    m.newsTitle = textColumn(row, "newsTitle");
    m.newsUrl = textColumn(row, "newsUrl");
    m.hasImage = textColumn(row, "hasImage");
    // An unset column leaves hasRead unset rather than false; 0 gives false, any other number
    // true.
    if (auto read = numberColumn(row, "hasRead")) m.hasRead = *read != 0;
    return m;
}
