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

const NoticeRow& StoredNotices::List::withTexts(const NoticeRow& row) {
    if (row.hasTexts || rows.empty() || &row < rows.data() || &row >= rows.data() + rows.size()) return row;
    const auto at = static_cast<std::size_t>(&row - rows.data());
    const std::size_t first = at > kTextsRead * 3 / 4 ? at - kTextsRead * 3 / 4 : 0;
    const std::size_t last = std::min(rows.size(), first + kTextsRead);  // past the end
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(last);
    if (store_) {
        auto next = begin;
        store_->readSchoolNotifyListed(
            umcid_, [](std::size_t) {},
            [&](const DBManager::ListedSchoolNotify& n) {
                // Both in the order stored.
                while (next != end && next->rowid < n.rowid) ++next;
                if (next == end || next->rowid != n.rowid || next->hasTexts) return;
                // A row another notification took since the list was read shows none of its texts.
                if (noticekinds::indexOf(n.spname) != next->kind) return;
                const NoticeRow texts = NoticeRow::of(n.rowid, n.spname, n.content, n.title, n.begintime, 0, 0);
                next->text = keep(texts.text);
                next->begintime = keep(texts.begintime);
            },
            DBManager::NotifyListing::Texts, {begin->rowid, (end - 1)->rowid});
    }
    // A row gone from the store since (or a store that cannot be read) shows no texts, and
    // is not asked for again.
    std::for_each(begin, end, [](NoticeRow& r) { r.hasTexts = true; });
    return row;
}

std::shared_ptr<StoredNotices::List> StoredNotices::listOf(std::int64_t umcid) {
    if (!store_) return std::make_shared<List>();
    // Taken before the read: a notification stored while it runs moves it on, and the next
    // page to ask reads again.
    const std::uint64_t revision = store_->schoolNotifyRevision();
    if (list_ && umcid == umcid_ && revision == revision_) return list_;
    auto list = std::make_shared<List>();
    list->store_ = store_;
    list->umcid_ = umcid;
    std::vector<NoticeRow>& rows = list->rows;
    // Each row made once, in its place: counted first, so the list never moves its rows.
    const bool read = store_->readSchoolNotifyListed(
        umcid, [&](std::size_t count) { rows.reserve(count); },
        [&](const DBManager::ListedSchoolNotify& n) {
            NoticeRow& row = rows.emplace_back(NoticeRow::of(n.rowid, n.spname, {}, {}, {}, n.multif, n.state));
            row.hasTexts = false;
            if (row.kind != noticekinds::kUnknown) ++list->rowsOfKind[static_cast<std::size_t>(row.kind)];
        },
        DBManager::NotifyListing::Marks);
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
