#pragma once
// One school news item; also a row of "T_SCHOOL_NEWS".
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

struct PelxSchoolNewsModel {
    std::optional<std::int64_t> newsId;
    std::optional<std::string> kcid;
    std::optional<std::string> newsBigImage;
    std::optional<std::string> newsDate;
    std::optional<std::string> newsDescription;
    std::optional<std::string> newsImage;
    std::optional<std::string> newsPublishDate;
    std::optional<std::string> newsTitle;
    std::optional<std::string> newsUrl;
    std::optional<std::string> hasImage;  // "0": no picture
    std::optional<bool> hasRead;

    // From a row of "T_SCHOOL_NEWS": a NULL text column gives the empty text, a NULL number
    // column leaves the field unset; a missing column leaves any field unset.
    static PelxSchoolNewsModel schoolNewsModelFromDic(const fnd::ValueMap& row);
};
