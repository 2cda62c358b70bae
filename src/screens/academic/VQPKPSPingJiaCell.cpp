/*
 * Builds and lays out two kinds of evaluation row and passes their button presses on to the form.
 * The score row keeps no level of its own: each press asks the delegate for the text to show. The
 * choice row is the data source and delegate of a small table inside itself; its choice lives in
 * selectIDArray_, and the option buttons are painted from that array whenever the table reloads.
 * Both rows name themselves to the form by cellID, which has to be set along with the delegate.
 */
#include "screens/academic/VQPKPSPingJiaCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"

// ---- the score row

VQPKPSPingJiaCell::VQPKPSPingJiaCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    VQPKPSBgView_ = std::make_shared<ui::View>();
    VQPKPSBgView_->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(VQPKPSBgView_);
    vqPKPSbgImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("vqpingjiabg1.png"));
    VQPKPSBgView_->addSubview(vqPKPSbgImageView_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(15));
    contentLabel_ = std::make_shared<ui::Label>();
    contentLabel_->setFont(ui::Font::systemFont(13));
    valueLabel_ = std::make_shared<ui::Label>();
    valueLabel_->setFont(ui::Font::boldSystemFont(16));
    valueLabel_->setTextAlignment(ui::TextAlignment::Center);
    for (const auto& l : {titleLabel_, contentLabel_, valueLabel_}) {
        l->setBackgroundColor(ui::Color::clear());
        VQPKPSBgView_->addSubview(l);
    }
    // Makes one of the two step buttons. Both actions end in step, so the tag is what tells the
    // form which way to go. The cast to Button holds because the handler is attached to nothing
    // but the button made here.
    const auto button = [this](long tag, const char* image, const char* words,
                               void (VQPKPSPingJiaCell::*action)(ui::Button&)) {
        auto b = std::make_shared<ui::Button>();
        b->setTag(tag);
        b->setImageForState(ui::Image::named(image), ui::ControlStateNormal);
        b->setAccessibilityLabel(words);
        b->addTarget(
            this, [this, action](ui::Control& c) { (this->*action)(static_cast<ui::Button&>(c)); },
            ui::ControlEventTouchUpInside);
        VQPKPSBgView_->addSubview(b);
        return b;
    };
    // The school lists the levels from the highest score down, so plus steps to the
    // previous option and minus to the next.
    jianBtn_ = button(kNextTag, "vqpingjiajian.png", "减", &VQPKPSPingJiaCell::vqPKPSJian);
    jiaBtn_ = button(kPreviousTag, "vqpingjiajia.png", "加", &VQPKPSPingJiaCell::vqPKPSJia);
}

void VQPKPSPingJiaCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // The line count and the colours are set here and not in the constructor, so a cell that skips
    // awakeFromNib keeps the labels' defaults.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextColor(pelxTextCenterColor());
    contentLabel_->setTextColor(pelxTextCenterColor());
    valueLabel_->setTextColor(pelxThemeGreenColor());
}

void VQPKPSPingJiaCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    VQPKPSBgView_->setFrame({8, 0, b.width() - 16, b.height()});
    vqPKPSbgImageView_->setFrame(VQPKPSBgView_->bounds());
    // Buttons and value are placed from the right edge of the card. With a content width of 375, w
    // is 359: minus runs from 243 to 271, the value from 273 to 325 and plus from 325 to 353.
    const double w = VQPKPSBgView_->bounds().width();
    titleLabel_->setFrame({9, 8, 199, b.height() - 22});
    contentLabel_->setFrame({9, b.height() - 16, 199, 14});
    const double y = (b.height() - 28) / 2;
    jianBtn_->setFrame({w - 116, y, 28, 28});
    valueLabel_->setFrame({w - 86, y, 52, 28});
    jiaBtn_->setFrame({w - 34, y, 28, 28});
}

void VQPKPSPingJiaCell::step(ui::Button& sender) {
    // The form gets the button and the row's id and answers with the new text, which is shown as
    // it comes. Without a delegate the press changes nothing. The lock keeps the delegate alive
    // during the call.
    if (auto d = delegate()) valueLabel_->setText(d->valueChangedOfBtnCellID(sender, cellID_));
}

// ---- the choice row

VQPKPSPingJiaKFCell::VQPKPSPingJiaKFCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    bgImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("vqpingjiabg1.png"));
    addSubview(bgImageView_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(15));
    titleLabel_->setTextColor(pelxTextCenterColor());
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    addSubview(titleLabel_);
    itemTableView_ = std::make_shared<ui::TableView>();
    // The table is made as high as all its options together, so it has nothing to scroll.
    itemTableView_->setScrollEnabled(false);
    itemTableView_->setDataSource(this);
    itemTableView_->setDelegate(this);
    itemTableView_->setBackgroundColor(pelxThemeBackgroundColor());
    itemTableView_->setSeparatorColor(ui::Color::clear());
    addSubview(itemTableView_);
}

void VQPKPSPingJiaKFCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    bgImageView_->setFrame({8, 0, w - 16, bounds().height()});
    // The criterion stands in line with its options' buttons, inside the card.
    titleLabel_->setFrame({10 + kButtonInset, 3, w - 20 - 2 * kButtonInset, 40});
    // Three options make the table 90 high, from y 45 to 135, and the form has to give the row at
    // least that height.
    itemTableView_->setFrame({10, 45, w - 20, kOptionHeight * static_cast<double>(itemsArray_.size())});
}

// Takes a new set of options. The frame is set from items.size() before the move empties the
// argument, and before the reload, so the table already has room for every option. selectIDArray_
// is not touched: marks belong to positions and carry over to the new options.
void VQPKPSPingJiaKFCell::setItemsArray(std::vector<EvaluationOption> items) {
    itemTableView_->setFrame({10, 45, bounds().width() - 20, kOptionHeight * static_cast<double>(items.size())});
    itemsArray_ = std::move(items);
    itemTableView_->reloadData();
}

int VQPKPSPingJiaKFCell::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(itemsArray_.size());
}

ui::TableViewCellPtr VQPKPSPingJiaKFCell::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& ip) {
    // A cell of its own per option, so that each keeps its one button.
    const std::string identifier = "Cell" + std::to_string(ip.row);
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->textLabel()->setNumberOfLines(0);
        cell->textLabel()->setFont(ui::Font::systemFont(14));
        cell->textLabel()->setTextColor(pelxTextCenterColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(ip.row);
    const ui::ViewPtr& content = cell->contentView();
    // Tags start at 1 because 0 is the tag a view has by default. Within a cell the button and the
    // label differ by 100: the third option has button 3 and label 103. Finding both by tag lets a
    // reused cell keep its views instead of gaining a second set.
    auto button = std::dynamic_pointer_cast<ui::Button>(content->viewWithTag(ip.row + 1));
    if (!button) {
        button = std::make_shared<ui::Button>(ui::Rect{kButtonInset, 5, 19, 19});
        button->setTag(ip.row + 1);
        button->setImageForState(ui::Image::named("vqpingjiagou.png"), ui::ControlStateNormal);
        button->setImageForState(ui::Image::named("vqpingjiagou1.png"), ui::ControlStateSelected);
        button->addTarget(
            this, [this](ui::Control& c) { btnClick(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
        content->addSubview(button);
        // The second option starts chosen, once, when its button is made.
        if (selectIDArray_.size() <= row) selectIDArray_.resize(row + 1, false);
        if (ip.row == 1) {
            selectIDArray_[row] = true;
            button->setSelected(true);
            // The form hears of the starting choice while the table is being filled, so the
            // delegate and cellID must be in place before the rows are asked for. Without a
            // delegate the option is still marked, but nobody is told. A criterion with a single
            // option has no row 1 and starts with nothing chosen.
            if (auto d = delegate()) d->selectButtonIsSelectedCellID(*button, cellID_);
        }
    }
    auto label = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(kLabelTagBase + ip.row));
    if (!label) {
        label = std::make_shared<ui::Label>(ui::Rect{25, 0, content->bounds().width() - 25, kOptionHeight});
        label->setTag(kLabelTagBase + ip.row);
        label->setTextColor(pelxTextCenterColor());
        label->setFont(ui::Font::systemFont(14));
        label->setBackgroundColor(ui::Color::clear());
        content->addSubview(label);
    }
    // Written on each pass, as a reused cell may still hold the text of an earlier set of options.
    label->setText(row < itemsArray_.size() ? itemsArray_[row].mc : "");
    // The button says which option it chooses.
    button->setAccessibilityLabel(label->text());
    // The array has the last word on the button's state. This is how the previously chosen button
    // goes off when btnClick reloads the table.
    button->setSelected(row < selectIDArray_.size() && selectIDArray_[row]);
    return cell;
}

// Flips the button and brings the array in line with it. With three options and the second chosen,
// the array is false, true, false. A tap on the third makes it false, false, true, and the reload
// clears the second button. Another tap on the third leaves all false, so having no choice is a
// valid state.
void VQPKPSPingJiaKFCell::btnClick(ui::Button& button) {
    button.setSelected(!button.isSelected());
    // Undoes the tag's offset: tag 3 is index 2. The tag must be 1 or more, or the index would
    // wrap round to a huge value.
    const auto index = static_cast<std::size_t>(button.tag() - 1);
    if (selectIDArray_.size() <= index) selectIDArray_.resize(index + 1, false);
    if (button.isSelected()) {
        for (std::size_t i = 0; i < selectIDArray_.size(); ++i) selectIDArray_[i] = i == index;
    } else {
        selectIDArray_[index] = false;
    }
    itemTableView_->reloadData();
    // Told last, when the array is already up to date. The call also comes when an option is
    // switched off, so the form has to look at the button's selected state.
    if (auto d = delegate()) d->selectButtonIsSelectedCellID(button, cellID_);
}

// A tap beside the button chooses nothing; the form just learns that the row was touched.
void VQPKPSPingJiaKFCell::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (auto d = delegate()) d->cellTouched();
}
