#include "screens/notices/StoredNotices.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::string_view StoredNotices::List::keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) {
        room_ = std::max(kBlock, text.size());
        // Left uninitialised: every character is written before it is read.
        blocks_.emplace_back(new char[room_]);
        free_ = blocks_.back().get();
    }
    char* kept = free_;
    std::memcpy(kept, text.data(), text.size());
    free_ += text.size();
    room_ -= text.size();
    return {kept, text.size()};
}

std::shared_ptr<const StoredNotices::List> StoredNotices::listOf(std::int64_t umcid) {
    if (!store_) return std::make_shared<const List>();
    // Taken before the read: a notification stored while it runs moves it on, and the next
    // page to ask reads again.
    const std::uint64_t revision = store_->schoolNotifyRevision();
    if (list_ && umcid == umcid_ && revision == revision_) return list_;
    auto list = std::make_shared<List>();
    std::vector<NoticeRow>& rows = list->rows;
    // Each row made once, in its place: counted first, so the list never moves its rows.
    const bool read = store_->readSchoolNotifyListed(
        umcid, [&](std::size_t count) { rows.reserve(count); },
        [&](const DBManager::ListedSchoolNotify& n) {
            // The texts the row is given are the store's, for this call only.
            NoticeRow& row = rows.emplace_back(
                NoticeRow::of(n.rowid, n.spname, n.content, n.title, n.begintime, n.multif, n.state));
            row.text = list->keep(row.text);
            row.begintime = list->keep(row.begintime);
            if (row.kind != noticekinds::kUnknown) ++list->rowsOfKind[static_cast<std::size_t>(row.kind)];
        });
    // A read that failed part-way shows no rows, as a store that cannot be read does.
    if (!read) {
        rows.clear();
        list->rowsOfKind = {};
    }
    list_ = std::move(list);
    umcid_ = umcid;
    revision_ = revision;
    return list_;
}
