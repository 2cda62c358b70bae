#pragma once
// A list whose rows are all of one kind: one item per row, one cell class. It answers the
// table's row calls from its items, so a screen says only how a cell is made, filled and
// measured and what a tap does; a row the items do not hold (a reload under way, a stale
// index) is never filled, measured or tapped.
//
//     class NewsList : public NormalBaseViewController, public ui::ListRows<News, NewsCell> {
//         NewsList() {
//             setConfigure([](NewsCell& cell, const News& news, int) { cell.setNews(news); });
//             setRowHeight(60);
//             setTap([this](News& news, int) { open(news); });
//         }
//     };
//
// A screen built on the kit's table controller takes it through RowsTableScreen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace ui {

template <class Item, class Cell = TableViewCell>
class ListRows : public TableViewDataSource, public TableViewDelegate {
public:
    using Items = std::vector<Item>;
    // The pool a row's cell comes from.
    using Identifier = std::function<std::string(const IndexPath&)>;
    // Makes a cell when the pool has none: what is set once per cell goes here.
    using Make = std::function<std::shared_ptr<Cell>(TableView&, const std::string& identifier)>;
    using Configure = std::function<void(Cell&, const Item&, int row)>;
    using Height = std::function<double(const Item&, int row)>;
    using Tap = std::function<void(Item&, int row)>;

    // The rows, in one section or several (at least one); the table is reloaded by its owner.
    void setItems(Items items) { sections_.assign(1, std::move(items)); }
    void setSections(std::vector<Items> sections) {
        sections_ = std::move(sections);
        if (sections_.empty()) sections_.emplace_back();
    }
    // The first section's items (the list), to change in place.
    Items& items() { return sections_.front(); }
    const Items& items() const { return sections_.front(); }
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    const std::vector<Items>& sections() const { return sections_; }
    // The item of a row, or null.
    Item* itemAt(const IndexPath& ip) {
        if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return nullptr;
        auto& rows = sections_[static_cast<std::size_t>(ip.section)];
        if (ip.row < 0 || ip.row >= static_cast<int>(rows.size())) return nullptr;
        return &rows[static_cast<std::size_t>(ip.row)];
    }
    const Item* itemAt(const IndexPath& ip) const { return const_cast<ListRows*>(this)->itemAt(ip); }

    // One pool for every row ("Cell"), or a pool chosen by the row.
    void setReuseIdentifier(std::string identifier) {
        identifier_ = [identifier = std::move(identifier)](const IndexPath&) { return identifier; };
    }
    void setReuseIdentifier(Identifier identifier) { identifier_ = std::move(identifier); }
    // Default: Cell(style, identifier), or Cell() for a cell that is always the same; a cell
    // with neither constructor comes only from setMake or setNib.
    void setCellStyle(TableViewCellStyle style) { style_ = style; }
    void setMake(Make make) { make_ = std::move(make); }
    // Cells of the cell's own nib (Nib::of<Cell>): the pool's factory makes each new one from
    // the nib and runs `setUp` on it once (registered the first time the pool is empty; the
    // table makes every later new cell through it).
    void setNib(std::function<void(Cell&)> setUp = {}) {
        make_ = [setUp = std::move(setUp)](TableView& table, const std::string& identifier) {
            table.registerCellFactoryForReuseIdentifier(
                [nibName = Nib::of<Cell>(), setUp]() -> TableViewCellPtr {
                    auto cell = std::dynamic_pointer_cast<Cell>(Nib::instantiate(nibName));
                    if (cell && setUp) setUp(*cell);
                    return cell;
                },
                identifier);
            return std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
        };
    }
    // Fills every part the cell shows: a reused cell may have shown another row.
    void setConfigure(Configure configure) { configure_ = std::move(configure); }
    // Points, or measured from the item at every reload; neither: the table's row height.
    void setRowHeight(double points) {
        height_ = [points](const Item&, int) { return points; };
    }
    void setRowHeight(Height height) { height_ = std::move(height); }
    // What selecting a row does; the row is deselected first when asked.
    void setTap(Tap tap, bool deselect = true) {
        tap_ = std::move(tap);
        deselect_ = deselect;
    }

    int numberOfSectionsInTableView(TableView&) override { return sectionCount(); }
    int tableViewNumberOfRowsInSection(TableView&, int section) override {
        return section >= 0 && section < static_cast<int>(sections_.size())
                   ? static_cast<int>(sections_[static_cast<std::size_t>(section)].size())
                   : 0;
    }
    TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        const std::string identifier = identifier_ ? identifier_(ip) : std::string("Cell");
        auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) cell = make(table, identifier);
        if (const Item* item = itemAt(ip); item && cell && configure_) configure_(*cell, *item, ip.row);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        const Item* item = itemAt(ip);
        if (!item || !height_) return std::nullopt;
        return height_(*item, ip.row);
    }
    void tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        if (!tap_) return;
        if (deselect_) table.deselectRowAtIndexPath(ip, true);
        if (Item* item = itemAt(ip)) tap_(*item, ip.row);
    }

private:
    std::shared_ptr<Cell> make(TableView& table, const std::string& identifier) {
        if (make_) return make_(table, identifier);
        if constexpr (std::is_constructible_v<Cell, TableViewCellStyle, std::string>)
            return std::make_shared<Cell>(style_, identifier);
        else if constexpr (std::is_default_constructible_v<Cell>) return std::make_shared<Cell>();
        else return nullptr;
    }

    std::vector<Items> sections_ = std::vector<Items>(1);
    Identifier identifier_;
    TableViewCellStyle style_ = TableViewCellStyle::Default;
    Make make_;
    Configure configure_;
    Height height_;
    Tap tap_;
    bool deselect_ = true;
};

}  // namespace ui
