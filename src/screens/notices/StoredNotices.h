#pragma once
// The student's stored notifications, read once for all the pages of the notices tab: each
// page shows its part of the one list the tab read (the page of every kind all of it, a
// page of one kind those of its kind), and a page that reloads is handed the same list
// again until the store's notifications change or another student is logged in. The list
// holds where each row is stored, its kind and its marks; a row's texts are read when it is
// first shown, with those of the rows stored around it. A notification opened is read whole
// from its row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "screens/notices/NoticeRow.h"
#include "store/DBManager.h"

class StoredNotices {
public:
    // In the order stored. The texts of the rows shown are kept in blocks of the list's own,
    // a few allocations however many rows are shown, and none for a row never shown.
    class List {
    public:
        std::vector<NoticeRow> rows;
        std::array<std::size_t, noticekinds::kNames.size()> rowsOfKind{};  // by NoticeRow::kind

        // The row (one of rows) with its texts: read now, with those of the rows stored
        // around it, when they have not been yet.
        const NoticeRow& withTexts(const NoticeRow& row);
        // A copy of the characters, kept as long as the list.
        std::string_view keep(std::string_view text);

    private:
        friend class StoredNotices;
        static constexpr std::size_t kBlock = 64 * 1024;
        // The rows one read of texts covers: screens of a page of one kind, most of them
        // stored before the row asked for, which a page shows below it.
        static constexpr std::size_t kTextsRead = 256;
        std::vector<std::unique_ptr<char[]>> blocks_;
        char* free_ = nullptr;
        std::size_t room_ = 0;
        std::shared_ptr<DBManager> store_;
        std::int64_t umcid_ = 0;
    };

    explicit StoredNotices(std::shared_ptr<DBManager> store) : store_(std::move(store)) {}

    // Every notification stored for the student; read from the store only when what it holds
    // may differ from the list read last.
    std::shared_ptr<List> listOf(std::int64_t umcid);

private:
    std::shared_ptr<DBManager> store_;
    std::shared_ptr<List> list_;
    std::int64_t umcid_ = 0;
    std::uint64_t revision_ = 0;
};
