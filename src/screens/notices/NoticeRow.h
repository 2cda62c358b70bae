#pragma once
// One row of the notices tab's lists: what the row shows of a stored notification and where
// the store keeps it. A list of years of notifications holds only this, and a row's texts
// only once it has been shown, kept by the list (StoredNotices); the notification a student
// opens is read whole from its row.
#include <array>
#include <cstdint>
#include <string_view>

// The kinds of notification the notices screens know, in the order of the tab's pages 1 to 5
// and of the detail screen's types.
namespace noticekinds {

inline constexpr std::array<std::string_view, 5> kNames{"通知", "调研", "投票", "讲座", "会议及活动"};
inline constexpr int kUnknown = -1;

// The kind's place among them; kUnknown for a kind the client does not know.
constexpr int indexOf(std::string_view spname) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == spname) return static_cast<int>(i);
    return kUnknown;
}

// A lecture's and an activity's rows show their title, the other kinds' their content.
constexpr bool showsTitle(int kind) { return kind == 3 || kind == 4; }

}  // namespace noticekinds

struct NoticeRow {
    std::int64_t rowid = 0;  // where the store keeps the notification
    // The title or content its kind shows (empty for a kind not known), and its begin time:
    // characters kept by whatever made the row, for as long as that lives.
    std::string_view text, begintime;
    std::int8_t kind = noticekinds::kUnknown;
    bool read = false;          // its state is 1
    bool receiptAsked = false;  // its multif is 3: a read receipt is asked and not yet sent
    bool hasTexts = true;       // false: the list has not read its texts yet

    // The row of a notification stored in rowid with these columns.
    static NoticeRow of(std::int64_t rowid, std::string_view spname, std::string_view content, std::string_view title,
                        std::string_view begintime, std::int64_t multif, std::int64_t state) {
        NoticeRow row;
        row.rowid = rowid;
        const int kind = noticekinds::indexOf(spname);
        row.kind = static_cast<std::int8_t>(kind);
        if (kind != noticekinds::kUnknown) row.text = noticekinds::showsTitle(kind) ? title : content;
        row.begintime = begintime;
        row.read = state == 1;
        row.receiptAsked = multif == 3;
        return row;
    }
    // Whether two rows show the same notification: what no update of a stored one changes.
    bool sameNotification(const NoticeRow& other) const {
        return rowid == other.rowid && kind == other.kind && text == other.text && begintime == other.begintime;
    }
};
