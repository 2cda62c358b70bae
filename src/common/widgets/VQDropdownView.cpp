/*
 * Runs the drop-down: one toggle turns the arrow and either grows the view to make room for the
 * table or shrinks it to its closed size. Both buttons, a row pick and hideDropList go through
 * contentBtnClick, which keeps the arrow and the open flag in step. The table has its data source
 * and delegate only while the list is open. The closed height serves as the row height too, so the
 * list's height follows from the number of entries.
 */
#include "common/widgets/VQDropdownView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"

// For a frame 200 by 40 the text button starts at x = 1 and is 159 wide, and the arrow button is a
// 38-point square at x = 161. The colour members already hold their defaults when the body reads
// them.
VQDropdownView::VQDropdownView(ui::Rect frame, ui::Rect superViewFrame)
    : ui::View(frame),
      startViewBounds_(ui::Rect(0, 0, frame.width(), frame.height())),
      superViewBounds_(superViewFrame) {
    const double w = frame.width(), h = frame.height();
    setBackgroundColor(ui::Color::clear());

    vqContentView_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
    vqContentView_->setBackgroundColor(vqBackgroundColor_);
    addSubview(vqContentView_);

    // The buttons are owned by this view, so a strong capture in their handlers would form a cycle
    // and keep the view alive.
    ui::Weak<VQDropdownView> self(this);
    auto toggle = [self](ui::Control&) {
        if (auto s = self.lock()) s->contentBtnClick();
    };

    vqContentBtn_ = std::make_shared<ui::Button>(ui::Rect(1, 1, w - h - 1, h));
    vqContentBtn_->setTitleForState(std::string(kPlaceholderTitle), ui::ControlStateNormal);
    vqContentBtn_->titleLabel()->setFont(ui::Font::named(kFontName, 16));
    vqContentBtn_->setTitleColorForState(vqTextColor_, ui::ControlStateNormal);
    vqContentBtn_->setTitleColorForState(vqTextColor_, ui::ControlStateHighlighted);
    vqContentBtn_->setBackgroundColor(ui::Color::clear());
    vqContentBtn_->addTarget(this, toggle, ui::ControlEventTouchUpInside);
    vqContentView_->addSubview(vqContentBtn_);

    vqRightBtn_ = std::make_shared<ui::Button>(ui::Rect(w - h + 1, 1, h - 2, h - 2));
    vqRightBtn_->setImageForState(ui::Image::named(kArrowImage), ui::ControlStateNormal);
    vqRightBtn_->setBackgroundColor(ui::Color::clear());
    vqRightBtn_->addTarget(this, toggle, ui::ControlEventTouchUpInside);
    vqContentView_->addSubview(vqRightBtn_);

    // The table starts with an empty frame and no data source; showDropList supplies both on
    // opening.
    vqListTableView_ = std::make_shared<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
    vqListTableView_->setBackgroundColor(vqListBackgroundColor_);
    vqListTableView_->setBackgroundView(std::make_shared<ui::ImageView>(ui::Image::named(kListBackgroundImage)));
    addSubview(vqListTableView_);
}

void VQDropdownView::setVqDefaultStr(std::optional<std::string> text) {
    vqDefaultStr_ = std::move(text);
    // An empty optional is stored but leaves the title on show as it is.
    if (vqDefaultStr_) vqContentBtn_->setTitleForState(*vqDefaultStr_, ui::ControlStateNormal);
}

void VQDropdownView::setVqBackgroundColor(ui::Color c) {
    vqBackgroundColor_ = c;
    vqContentView_->setBackgroundColor(c);
}

void VQDropdownView::setVqTextColor(ui::Color c) {
    vqTextColor_ = c;
    vqContentBtn_->setTitleColorForState(c, ui::ControlStateNormal);
}

void VQDropdownView::setVqListBackgroundColor(ui::Color c) {
    vqListBackgroundColor_ = c;
    vqListTableView_->setBackgroundColor(c);
}

void VQDropdownView::hideDropList() {
    if (isShowList_) contentBtnClick();
}

void VQDropdownView::contentBtnClick() {
    ui::View::animateWithDuration(0.3, [this] {
        // The half turn is added to the current transform, so one toggle turns the arrow over and
        // the next completes the circle.
        vqRightBtn_->setTransform(vqRightBtn_->transform().concat(ui::AffineTransform::rotation(M_PI)));
    });
    showDropList();
}

void VQDropdownView::showDropList() {
    // Keeps the view alive in case the delegate releases it during the call below.
    auto keep = ui::Weak<VQDropdownView>(this).lock();
    // The flag has not changed yet, so its negation is the state about to come.
    if (auto d = delegate_.lock()) d->vqDropdownViewListIsShow(*this, !isShowList_);
    // The frame is read after the delegate call, so a move made there is respected.
    const ui::Rect f = frame();
    const double h = startViewBounds_.height();
    if (isShowList_) {
        // The origin stays where it is now; only the size returns to the closed one.
        setFrame(ui::Rect(f.origin, startViewBounds_.size));
        vqListTableView_->setFrame(ui::Rect());
        vqListTableView_->setDataSource(nullptr);
        vqListTableView_->setDelegate(nullptr);
    } else {
        // With a containing height of 480, y = 100 and h = 40 the room is 340. Five entries need
        // 200 and get it; ten would need 400 and are cut to 340.
        const double room = superViewBounds_.height() - f.y() - h;
        double listHeight = h * static_cast<double>(vqResourceArray_.size());
        // A control lying lower than the containing height opens an empty list rather
        // than one of negative height.
        if (room < listHeight) listHeight = std::max(room, 0.0);
        const double width = vqContentView_->frame().width();
        setFrame(ui::Rect(f.x(), f.y(), width, h + listHeight));
        vqListTableView_->setFrame(ui::Rect(0, h, width, listHeight));
        vqListTableView_->setDataSource(this);
        vqListTableView_->setDelegate(this);
        // The reload comes after the data source is set, so the table picks up the entries as they
        // are at this opening.
        vqListTableView_->reloadData();
    }
    // Flipped last, because the delegate call and the branch above both rely on the old value.
    isShowList_ = !isShowList_;
}

// Adds four edges and a divider left of the arrow, at x = 159 for a 200 by 40 control. Each call
// adds five new lines in the current outline colour; lines already added keep theirs.
void VQDropdownView::initOutLine() {
    const double w = startViewBounds_.width(), h = startViewBounds_.height();
    for (ui::Rect r : {ui::Rect(0, 0, w, 1), ui::Rect(0, h - 1, w, 1), ui::Rect(0, 0, 1, h), ui::Rect(w - 1, 0, 1, h),
                       ui::Rect(w - h - 1, 0, 1, h)}) {
        auto line = std::make_shared<ui::View>(r);
        line->setBackgroundColor(vqOutLineColor_);
        line->setAlpha(0.2);
        vqContentView_->addSubview(line);
    }
}

int VQDropdownView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(vqResourceArray_.size());
}

ui::TableViewCellPtr VQDropdownView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Styling is applied only when a cell is created, so a reused one keeps the text colour of its
    // creation.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->textLabel()->setFont(ui::Font::named(kFontName, 16));
        cell->textLabel()->setTextColor(vqListTextColor_);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    }
    // A row outside the current entries leaves the cell's text untouched.
    if (ip.row >= 0 && ip.row < static_cast<int>(vqResourceArray_.size()))
        cell->textLabel()->setText(vqResourceArray_[ip.row]);
    return cell;
}

std::optional<double> VQDropdownView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return startViewBounds_.height();
}

// The title changes first, then the list closes, and the delegate learns of the pick last, so it
// sees a closed list and has already been told of the closing. A row that is no longer in the
// entries is ignored and leaves the list open.
void VQDropdownView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (ip.row < 0 || ip.row >= static_cast<int>(vqResourceArray_.size())) return;
    auto keep = ui::Weak<VQDropdownView>(this).lock();
    vqContentBtn_->setTitleForState(vqResourceArray_[ip.row], ui::ControlStateNormal);
    contentBtnClick();
    if (auto d = delegate_.lock()) d->vqDropdownViewSelectedAtListIndex(*this, ip.row);
}
