#pragma once
// One page of a list the school hands out a page at a time: its rows, and whether a later
// page can come. Every paged call of the facade answers Reply<Page<Row>> and takes its page
// as an int counted from 1; a page below 1 is never asked for (not reached). The kit's
// pager (app/Pager.h) asks for the pages and stops where `more` is false, never on a
// failure.
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template <class Row>
struct Page {
    std::vector<Row> rows;
    bool more = false;  // a later page can come
    std::string note;   // the school's words that came with the page, where it gives any
};

// A page of a list whose pages hold up to `pageSize` rows: one with fewer rows is the
// last. One without rows says nothing of the end: it is asked for again.
template <class Row>
Page<Row> pageOfSize(std::vector<Row> rows, int pageSize, std::string note = {}) {
    const bool more = rows.empty() || (pageSize > 0 && rows.size() >= static_cast<std::size_t>(pageSize));
    return {std::move(rows), more, std::move(note)};
}

// A page of a list that ends with its first empty page.
template <class Row>
Page<Row> pageUntilEmpty(std::vector<Row> rows) {
    const bool more = !rows.empty();
    return {std::move(rows), more, {}};
}

// The same page with each row read into another kind of row.
template <class Row, class Read>
auto readPage(const Page<Row>& page, Read read) {
    Page<std::decay_t<std::invoke_result_t<Read&, const Row&>>> out{{}, page.more, page.note};
    out.rows.reserve(page.rows.size());
    for (const Row& row : page.rows) out.rows.push_back(read(row));
    return out;
}
