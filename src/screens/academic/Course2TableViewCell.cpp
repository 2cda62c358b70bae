/*
 * Lays out a course card at fixed positions and copies the cell's public text fields into its
 * labels. The fields do nothing until a layout pass runs, so whoever fills them must then trigger
 * one, as setIsSelected does. The tick follows btnSelect_, set from outside or flipped by
 * selectBtnClicked, which also reports the new state and cellId to the delegate. A course marked
 * isCourseSelected gets the ticked picture and a gray veil over its card.
 */
#include "screens/academic/Course2TableViewCell.h"

namespace {

constexpr const char* kInfoIcon = "cell_info_new.png";
constexpr const char* kTicked = "cell_select_yes.png";
constexpr const char* kUnticked = "cell_select_no.png";

std::shared_ptr<ui::ImageView> icon(const std::shared_ptr<ui::View>& in, const char* name, ui::Rect frame) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::named(name));
    view->setFrame(frame);
    in->addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> label(const std::shared_ptr<ui::View>& in, ui::Rect frame, const ui::Font& font) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setBackgroundColor(ui::Color::clear());
    in->addSubview(l);
    return l;
}

}  // namespace

// The coordinates assume a cell 320 wide: a margin of 15, the card of 290 and another 15. They do
// not adapt to other widths.
Course2TableViewCell::Course2TableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    icon(contentView(), "cellBg.png", {0, 0, 320, kHeight});
    // The veil is only prepared here; it joins the view tree in layoutSubviews, once the course is
    // known to be selected already.
    grayView_ = std::make_shared<ui::View>(ui::Rect{15, 0, 290, 138});
    grayView_->setBackgroundColor(ui::Color::black());
    grayView_->setAlpha(0.1);
    card_ = std::make_shared<ui::View>(ui::Rect{15, 0, 290, kHeight});
    card_->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(card_);

    const ui::Font small = ui::Font::systemFont(13);
    courseNameLabel_ = label(card_, {10, 0, 280, 30}, ui::Font::named("TrebuchetMS-Bold", 15));
    markImageView_ = icon(card_, "cell_marks_new.png", {10, 35, 10, 15});
    markLabel_ = label(card_, {25, 35, 50, 15}, small);
    totalCountImageView_ = icon(card_, "cell_total_new.png", {70, 35, 10, 15});
    totalCountLabel_ = label(card_, {85, 35, 65, 15}, small);
    selectCountImageView_ = icon(card_, "cell_select_new.png", {150, 35, 10, 15});
    selectCountLabel_ = label(card_, {165, 35, 115, 15}, small);
    infoImageView_ = icon(card_, kInfoIcon, {10, 60, 10, 15});
    infoLabel_ = label(card_, {25, 60, 255, 15}, small);
    idImageView_ = icon(card_, kInfoIcon, {10, 85, 10, 15});
    idLabel_ = label(card_, {25, 85, 255, 15}, small);
    beizhuImageView_ = icon(card_, kInfoIcon, {10, 110, 10, 15});
    beizhuLabel_ = label(card_, {25, 110, 255, 15}, small);

    selectButton_ = std::make_shared<ui::Button>(ui::Rect{255, 30, 25, 25});
    selectButton_->setImageForState(ui::Image::named(kUnticked), ui::ControlStateNormal);
    selectButton_->setImageForState(ui::Image::named(kTicked), ui::ControlStateSelected);
    selectButton_->addAction([this](ui::Control&) { selectBtnClicked(); }, ui::ControlEventTouchUpInside);
    selectButton_->setUserInteractionEnabled(false);  // the row's tap decides, the button only shows it
    card_->addSubview(selectButton_);
    icon(card_, "cellDistance.png", {0, 125, 290, 15});
}

// Sets the tick without telling the delegate, so code that fills the cell can call it without
// setting off a selection. The layout is forced at once, which also brings the text fields to the
// labels.
void Course2TableViewCell::setIsSelected(bool selected) {
    isInCourseList = selected;
    btnSelect_ = selected;
    setNeedsLayout();
    layoutIfNeeded();
}

void Course2TableViewCell::setIsShowBtn(bool shown) { selectButton_->setHidden(!shown); }

// Flips the tick first and reports afterwards, so the delegate receives the new state. Unlike
// setIsSelected it leaves isInCourseList alone, and with the delegate gone lock() gives null and
// only the picture changes.
void Course2TableViewCell::selectBtnClicked() {
    btnSelect_ = !btnSelect_;
    setNeedsLayout();
    layoutIfNeeded();
    if (auto d = delegate.lock()) d->selectButtonClick(btnSelect_, cellId);
}

void Course2TableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    courseNameLabel_->setText(courseName);
    markLabel_->setText(courseMark);
    totalCountLabel_->setText(totalCount);
    selectCountLabel_->setText(selectCount);
    infoLabel_->setText(infoDetail);
    idLabel_->setText(courseId);
    beizhuLabel_->setText(courseBeiZhu);
    if (isCourseSelected) {
        // The ticked picture also replaces the normal one, so the course looks ticked even while
        // btnSelect_ is false.
        selectButton_->setImageForState(ui::Image::named(kTicked), ui::ControlStateNormal);
        // The test keeps later layout passes from adding the veil again. Being added after the
        // card it lies above it, and at an alpha of 0.1 it only dims the text.
        if (grayView_->superview() != contentView()) contentView()->addSubview(grayView_);
    }
    selectButton_->setSelected(btnSelect_);
}
