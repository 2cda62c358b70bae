#include "screens/notices/StoredNotices.h"

#include <utility>

std::shared_ptr<const StoredNotices::Rows> StoredNotices::rowsOf(std::int64_t umcid) {
    if (!store_) return std::make_shared<const Rows>();
    // Taken before the read: a notification stored while it runs moves it on, and the next
    // page to ask reads again.
    const std::uint64_t revision = store_->schoolNotifyRevision();
    if (rows_ && umcid == umcid_ && revision == revision_) return rows_;
    rows_ = std::make_shared<const Rows>(store_->querySchoolNotify(umcid));
    umcid_ = umcid;
    revision_ = revision;
    return rows_;
}
