#include "screens/notices/records/PelxSchoolNewsModel.h"

namespace {

std::optional<std::string> textColumn(const fnd::ValueMap& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->second.isAbsent()) return std::nullopt;
    if (it->second.isNull()) return std::string();
    if (const std::string* s = it->second.text()) return *s;
    if (auto i = it->second.integer(); i && it->second.isInteger()) return std::to_string(*i);
    return std::nullopt;
}

std::optional<std::int64_t> numberColumn(const fnd::ValueMap& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->second.isNull()) return std::nullopt;
    if (it->second.isNumber() || it->second.isBoolean()) return it->second.integer();
    return std::nullopt;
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
    if (auto read = numberColumn(row, "hasRead")) m.hasRead = *read != 0;
    return m;
}
