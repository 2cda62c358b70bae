/*
 * Declares a chooser that acts as data source and delegate of its own table and reports to an
 * outside delegate. Callers construct it with its closed frame and the containing frame, set
 * entries and colours, and then let taps drive it. The open flag changes with each toggle, and the
 * closed size is kept from construction so that the view can shrink back to it.
 */
#pragma once
// A one-line chooser: shows the chosen text with an arrow button; a tap unrolls the
// entries below it by growing its own frame, bounded by the containing view's height.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

// The delegate's methods take the view by reference before the class is defined.
class VQDropdownView;

class VQDropdownViewDelegate : public virtual ui::Object {
public:
    // Called after the list has closed; the index is the zero-based position in vqResourceArray.
    virtual void vqDropdownViewSelectedAtListIndex(VQDropdownView& view, std::int64_t index) = 0;
    // Optional: told before every toggle whether the list is about to open.
    virtual void vqDropdownViewListIsShow(VQDropdownView&, bool /*show*/) {}
};

class VQDropdownView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    // Stands as the title until a default text is set or an entry is picked.
    static constexpr const char* kPlaceholderTitle = "-";
    static constexpr const char* kFontName = "Helvetica-Bold";
    static constexpr const char* kArrowImage = "down_dark.png";
    static constexpr const char* kListBackgroundImage = "dropList_table_01.png";

    // Of superViewFrame only the height matters: it limits how far the list may reach down.
    VQDropdownView(ui::Rect frame, ui::Rect superViewFrame);

    const std::vector<std::string>& vqResourceArray() const { return vqResourceArray_; }
    // Replaces the entries without resizing or reloading an open list; the next opening does both.
    void setVqResourceArray(std::vector<std::string> entries) { vqResourceArray_ = std::move(entries); }
    const std::optional<std::string>& vqDefaultStr() const { return vqDefaultStr_; }
    void setVqDefaultStr(std::optional<std::string> text);
    ui::Color vqBackgroundColor() const { return vqBackgroundColor_; }
    void setVqBackgroundColor(ui::Color c);
    ui::Color vqTextColor() const { return vqTextColor_; }
    void setVqTextColor(ui::Color c);
    ui::Color vqListBackgroundColor() const { return vqListBackgroundColor_; }
    void setVqListBackgroundColor(ui::Color c);
    ui::Color vqListTextColor() const { return vqListTextColor_; }
    // Takes effect on cells created afterwards; existing ones are not recoloured.
    void setVqListTextColor(ui::Color c) { vqListTextColor_ = c; }
    ui::Color vqOutLineColor() const { return vqOutLineColor_; }
    // Read when initOutLine runs, so set it before that call.
    void setVqOutLineColor(ui::Color c) { vqOutLineColor_ = c; }
    std::shared_ptr<VQDropdownViewDelegate> delegate() const { return delegate_.lock(); }
    // The pointer is kept weakly, so the caller must keep the delegate alive.
    void setDelegate(VQDropdownViewDelegate* d) { delegate_.reset(d); }

    bool isShowList() const { return isShowList_; }
    // Does nothing when the list is closed, so it can be called at any time without opening it.
    void hideDropList();
    // The default outline colour is clear, so the lines show only if another colour was set first.
    void initOutLine();
    // The action of both buttons: turns the arrow and opens or closes the list.
    void contentBtnClick();

    const std::shared_ptr<ui::View>& vqContentView() const { return vqContentView_; }
    const std::shared_ptr<ui::Button>& vqContentBtn() const { return vqContentBtn_; }
    const std::shared_ptr<ui::Button>& vqRightBtn() const { return vqRightBtn_; }
    const std::shared_ptr<ui::TableView>& vqListTableView() const { return vqListTableView_; }

    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    // Changes frames and flag but not the arrow, so it is reached through contentBtnClick.
    void showDropList();

    std::shared_ptr<ui::View> vqContentView_;
    std::shared_ptr<ui::Button> vqContentBtn_, vqRightBtn_;
    std::shared_ptr<ui::TableView> vqListTableView_;
    // The first holds the closed size at a zero origin, and its height is also the row height. The
    // second is the containing frame as passed in; neither follows later layout changes.
    ui::Rect startViewBounds_, superViewBounds_;
    // Decides which way the next toggle goes; showDropList alone changes it.
    bool isShowList_ = false;
    // Held weakly: the screen that owns the control is its delegate.
    ui::Weak<VQDropdownViewDelegate> delegate_;
    std::vector<std::string> vqResourceArray_;
    // Keeps the text given by the caller; a pick changes the button's title but not this.
    std::optional<std::string> vqDefaultStr_;
    ui::Color vqBackgroundColor_ = ui::Color::white();
    ui::Color vqTextColor_ = ui::Color::black();
    ui::Color vqListBackgroundColor_ = ui::Color::black();
    ui::Color vqListTextColor_ = ui::Color::white();
    ui::Color vqOutLineColor_ = ui::Color::clear();
};
