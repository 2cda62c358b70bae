#pragma once
// One school news item; also a row of "T_SCHOOL_NEWS".
#include "platform/foundation/Value.h"
#include "store/table/StoreTable.h"

#define PelxSchoolNewsModel_COLUMNS(F, C)                    \
    F(newsId, OptionalInteger, "newsId integer")             \
    F(kcid, Text, "kcid text")                               \
    F(newsBigImage, Text, "newsBigImage text")               \
    F(newsDate, Text, "newsDate text")                       \
    F(newsDescription, Text, "newsDescription text")         \
    F(newsImage, Text, "newsImage text")                     \
    F(newsPublishDate, Text, "newsPublishDate text")         \
    F(newsTitle, Text, "newsTitle text")                     \
    F(newsUrl, Text, "newsUrl text")                         \
    F(hasImage, Text, "hasImage text") /* "0": no picture */ \
    F(hasRead, OptionalBoolean, "hasRead integer")

struct PelxSchoolNewsModel {
    STORE_RECORD(PelxSchoolNewsModel)

    // From a row of "T_SCHOOL_NEWS": a NULL text column gives the empty text, a NULL number
    // column leaves the field unset; a missing column leaves any field unset.
    static PelxSchoolNewsModel schoolNewsModelFromDic(const fnd::ValueMap& row) {
        return storetable::readRow<PelxSchoolNewsModel>(row);
    }
};
