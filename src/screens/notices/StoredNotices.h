#pragma once
// The student's stored notifications, read once for all the pages of the notices tab: each
// page shows its part of the one list the tab read (the page of every kind all of it, a
// page of one kind those of its kind), and a page that reloads is handed the same list
// again until the store's notifications change or another student is logged in. The list
// holds what a row shows; a notification opened is read whole from its row.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "store/DBManager.h"
#include "store/records/SchoolNotifyXMPP.h"

class StoredNotices {
public:
    // In the order stored: what each row shows (DBManager::querySchoolNotifyListed) and the
    // row of the store it came from.
    struct List {
        std::vector<SchoolNotifyXMPP> rows;
        std::vector<std::int64_t> rowids;
    };

    explicit StoredNotices(std::shared_ptr<DBManager> store) : store_(std::move(store)) {}

    // Every notification stored for the student; read from the store only when what it holds
    // may differ from the list read last.
    std::shared_ptr<const List> listOf(std::int64_t umcid);
    // The whole stored record of one of a list's rows, as the store holds it now; the row as
    // listed when it is no longer stored.
    SchoolNotifyXMPP whole(const List& list, const SchoolNotifyXMPP& listed) const;

private:
    std::shared_ptr<DBManager> store_;
    std::shared_ptr<const List> list_;
    std::int64_t umcid_ = 0;
    std::uint64_t revision_ = 0;
};
