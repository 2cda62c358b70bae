#include "screens/notices/StoredNotices.h"

#include <functional>
#include <utility>

std::shared_ptr<const StoredNotices::List> StoredNotices::listOf(std::int64_t umcid) {
    if (!store_) return std::make_shared<const List>();
    // Taken before the read: a notification stored while it runs moves it on, and the next
    // page to ask reads again.
    const std::uint64_t revision = store_->schoolNotifyRevision();
    if (list_ && umcid == umcid_ && revision == revision_) return list_;
    auto list = std::make_shared<List>();
    list->rows = store_->querySchoolNotifyListed(umcid, &list->rowids);
    list_ = std::move(list);
    umcid_ = umcid;
    revision_ = revision;
    return list_;
}

SchoolNotifyXMPP StoredNotices::whole(const List& list, const SchoolNotifyXMPP& listed) const {
    const SchoolNotifyXMPP* first = list.rows.data();
    const std::less<const SchoolNotifyXMPP*> before{};
    if (!store_ || before(&listed, first) || !before(&listed, first + list.rows.size())) return listed;
    const auto at = static_cast<std::size_t>(&listed - first);
    if (at >= list.rowids.size()) return listed;
    return store_->querySchoolNotifyAtRow(listed.umcid, list.rowids[at]).value_or(listed);
}
