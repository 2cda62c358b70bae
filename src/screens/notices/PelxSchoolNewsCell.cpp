/*
 * Shows one news item in either of two shapes, a large picture with its title or a list row. The
 * setters only store their value and ask for a layout; layoutSubviews then fills the texts,
 * chooses the shape and places everything. Because a cell can change shape when reused, what one
 * branch sets on a shared view the other must set back. shownPicture_ carries over between layouts
 * and decides whether a picture is loaded again. timeText and loadPicture are static and use no
 * cell state.
 */
#include "screens/notices/PelxSchoolNewsCell.h"

#include <cctype>

#include "platform/image/ViewImageLoading.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "store/SettingHelper.h"
#include "store/records/SchoolNotifyRows.h"

namespace {

// Both the width timeText measures against and the width of the time label's frames; the two must
// stay equal, or a text judged to fit could be cut.
constexpr double kTimeWidth = 80;
const ui::Color kLightGray = ui::Color::white(2.0 / 3);
const ui::Color kNewsDarkGray = ui::Color::white(1.0 / 3);

}  // namespace

PelxSchoolNewsCell::PelxSchoolNewsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    newsImage_ = std::make_shared<ui::ImageView>();
    newsImage_->layer().cornerRadius = 0;
    newsImage_->setClipsToBounds(true);
    newsTitleLabel_ = std::make_shared<ui::Label>();
    newsTitleLabel_->setFont(ui::Font::boldSystemFont(17));
    newsContentLabel_ = std::make_shared<ui::Label>();
    newsContentLabel_->setFont(ui::Font::systemFont(15));
    newsContentLabel_->setNumberOfLines(3);
    newsTimeLabel_ = std::make_shared<ui::Label>();
    newsTimeLabel_->setFont(ui::Font::systemFont(13));
    newsKindLabel_ = std::make_shared<ui::Label>();
    newsKindLabel_->setFont(ui::Font::systemFont(13));
    // The title is left out because its background depends on the shape and is set at each layout.
    for (const auto& l : {newsContentLabel_, newsTimeLabel_, newsKindLabel_}) l->setBackgroundColor(ui::Color::clear());
    newsTimeImage_ = std::make_shared<ui::ImageView>(ui::Image::named("news_time_icon.png"));
    separator_ = std::make_shared<ui::ImageView>(
        ui::Image::named("sep_line.png")->resizableImageWithCapInsets({0, 0, 0, 0}, ui::ImageResizingMode::Stretch));
    // The title is added after the picture so that it draws on top of it in the top news shape.
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{newsImage_, newsTitleLabel_, newsContentLabel_, newsTimeImage_,
                                            newsTimeLabel_, newsKindLabel_, separator_})
        contentView()->addSubview(v);
    setSelectedBackgroundView(std::make_shared<ui::ImageView>(
        ui::Image::named("cell-press.png")->resizableImageWithCapInsets({5, 5, 5, 5}, ui::ImageResizingMode::Stretch)));
}

std::string PelxSchoolNewsCell::timeText(const std::string& published, const ui::Font& font, double width) {
    const auto fits = [&](const std::string& text) { return ui::TextMetrics::widthOf(text, font) <= width; };
    if (fits(published)) return published;
    const auto space = published.find(' ');
    // Without a space there is no time to drop, and a space in first place would leave an empty
    // date.
    if (space == std::string::npos || space == 0) return published;
    const std::string date = published.substr(0, space);
    if (fits(date)) return date;
    // "2026-03-02" without its year and the separator after it (one character, maybe "年").
    if (date.find_first_not_of("0123456789") != 4) return published;
    // The separator may be a multi-byte UTF-8 character, whose lead byte tells its length.
    // "2026-03-02" has a one-byte "-", so the rest starts at 5 and gives "03-02"; in "2026年3月2日"
    // the three-byte "年" moves the start to 7 and gives "3月2日".
    const auto lead = static_cast<unsigned char>(date[4]);
    const std::size_t rest = 4 + (lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2);
    // The bounds check must come before the character is read, since the date may end right after
    // its separator. A digit is required there, so other texts are not cut in an odd place.
    if (rest < date.size() && std::isdigit(static_cast<unsigned char>(date[rest])) && fits(date.substr(rest)))
        return date.substr(rest);
    return published;
}

void PelxSchoolNewsCell::setIsTopNews(bool top) {
    isTopNews_ = top;
    setNeedsLayout();
}

void PelxSchoolNewsCell::setSchoolNewsModel(PelxSchoolNewsModel model) {
    model_ = std::move(model);
    setNeedsLayout();
}

void PelxSchoolNewsCell::setSelectedAnimated(bool, bool animated) {
    ui::TableViewCell::setSelectedAnimated(false, animated);  // a row never stays selected
}

void PelxSchoolNewsCell::loadPicture(ui::ImageView& view, const std::string& address, const char* placeholder,
                                     net::ImageCompletion done) {
    // Both conditions are needed: with automatic loading off, pictures are still fetched as long
    // as the connection is not cellular.
    const bool cacheOnly = !SettingHelper::sharedInstance()->loadImage() && net::NetworkReachability::IsEnable3G();
    net::setImageWithURL(view, address, ui::Image::named(placeholder), std::move(done),
                         cacheOnly ? net::ImageLoadOptions::CacheOnly : net::ImageLoadOptions::Default);
}

void PelxSchoolNewsCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = ui::Screen::mainScreen().bounds().width();
    const double height = bounds().height();
    newsTitleLabel_->setText(model_.newsTitle.value_or(""));
    newsContentLabel_->setText(model_.newsDescription.value_or(""));
    separator_->setFrame({7, height - 1, width - 14, 1});
    if (const auto& pressed = selectedBackgroundView()) pressed->setFrame({0, 0, width, height});

    const auto picture = [this](const std::string& address, const char* placeholder) {
        // Loaded once per address shown, not at every layout.
        const std::string key = address + "\n" + placeholder;
        // The key joins address and placeholder, so a cell that goes from top news to a list row,
        // both with an empty address, still changes its placeholder. It is recorded when the load
        // starts, not when it ends.
        if (key == shownPicture_) return;
        shownPicture_ = key;
        loadPicture(*newsImage_, address, placeholder);
    };

    if (isTopNews_) {
        for (const ui::ViewPtr& v :
             std::initializer_list<ui::ViewPtr>{newsContentLabel_, newsTimeLabel_, newsKindLabel_, newsTimeImage_})
            v->setHidden(true);
        newsImage_->setHidden(false);
        picture(model_.newsBigImage.value_or(""), kTopPlaceholder);
        newsImage_->setFrame({6, 10, 308, 170});
        newsTitleLabel_->layer().cornerRadius = 5;
        newsTitleLabel_->setClipsToBounds(true);
        newsTitleLabel_->setNumberOfLines(0);
        newsTitleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
        newsTitleLabel_->setTextColor(ui::Color::white());
        newsTitleLabel_->setBackgroundColor(ui::Color::white(0, 0.2));
        const double h = ui::TextMetrics::sizeWithFontConstrainedToSize(
                             newsTitleLabel_->text(), newsTitleLabel_->font(), {308, 1000}, ui::LineBreakMode::CharWrap)
                             .height;
        // The title grows upwards from the picture's lower edge at 10 + 170 = 180. A text 42
        // points high gives a top of 133 and a height of 47, which ends at 180 again.
        newsTitleLabel_->setFrame({6, 175 - h, 308, h + 5});
        return;
    }

    // Undoes the top news shape for a reused cell: the hidden views return, and the title loses
    // its rounded corners, tinted background and free line count.
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{newsContentLabel_, newsTimeLabel_, newsKindLabel_, newsTimeImage_})
        v->setHidden(false);
    newsTitleLabel_->layer().cornerRadius = 0;
    newsTitleLabel_->setBackgroundColor(ui::Color::clear());
    newsTitleLabel_->setNumberOfLines(1);
    newsTitleLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    newsTitleLabel_->setFrame({7, 5, 308, 21});
    // An item without a read flag counts as unread and keeps the dark colours.
    const bool read = model_.hasRead.value_or(false);
    newsTitleLabel_->setTextColor(read ? kLightGray : ui::Color::black());
    for (const auto& l : {newsContentLabel_, newsTimeLabel_, newsKindLabel_})
        l->setTextColor(read ? kLightGray : kNewsDarkGray);
    newsKindLabel_->setText(model_.kcid.value_or(""));
    newsTimeLabel_->setText(timeText(model_.newsPublishDate.value_or(""), newsTimeLabel_->font(), kTimeWidth));
    // Only the exact text "0" drops the picture. An absent value takes the thumbnail branch, where
    // an empty address leaves the placeholder.
    if (model_.hasImage.value_or("") == "0") {
        newsImage_->setHidden(true);
        // Forgetting the key makes the next picture load even if its address is the one this cell
        // showed last.
        shownPicture_.clear();
        newsContentLabel_->setFrame({7, 31, 308, 54});
        newsTimeImage_->setFrame({7, 92, 13, 13});
        newsTimeLabel_->setFrame({22, 88, kTimeWidth, 21});
        newsKindLabel_->setFrame({120, 88, 85, 21});
    } else {
        newsImage_->setHidden(false);
        newsImage_->setFrame({6, 5, 96, 96});
        // Replaces the full-width title frame set above; title and summary start at 106, right of
        // the thumbnail that ends at 102.
        newsTitleLabel_->setFrame({106, 5, 208, 21});
        newsContentLabel_->setFrame({106, 31, 208, 54});
        newsTimeImage_->setFrame({106, 92, 13, 13});
        newsTimeLabel_->setFrame({121, 88, kTimeWidth, 21});
        newsKindLabel_->setFrame({219, 88, 85, 21});
        picture(model_.newsImage.value_or(""), kRowPlaceholder);
    }
}
