#pragma once
// The student's stored notifications, read once for all the pages of the notices tab: each
// page shows its part of the one list the tab read (the page of every kind all of it, a
// page of one kind those of its kind), and a page that reloads is handed the same list
// again until the store's notifications change or another student is logged in.
#include <cstdint>
#include <memory>
#include <vector>

#include "store/DBManager.h"
#include "store/records/SchoolNotifyXMPP.h"

class StoredNotices {
public:
    using Rows = std::vector<SchoolNotifyXMPP>;

    explicit StoredNotices(std::shared_ptr<DBManager> store) : store_(std::move(store)) {}

    // Every notification stored for the student, in the order stored; read from the store
    // only when what it holds may differ from the list read last.
    std::shared_ptr<const Rows> rowsOf(std::int64_t umcid);

private:
    std::shared_ptr<DBManager> store_;
    std::shared_ptr<const Rows> rows_;
    std::int64_t umcid_ = 0;
    std::uint64_t revision_ = 0;
};
