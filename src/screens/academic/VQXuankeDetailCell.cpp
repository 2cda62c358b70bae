/*
 * Builds and lays out the course cards. The base constructor makes the white card, its picture,
 * the title, the icons a layout asks for and the marker; each derived constructor then adds its
 * detail labels through makeLabel. At layout time layoutSubviews sizes the card and hands its
 * width to placeLines, where each layout sets its icons and labels at fixed heights. No text and
 * no detail icon's picture is set here, so whoever fills a cell supplies both.
 */
#include "screens/academic/VQXuankeDetailCell.h"

#include "common/widgets/HexStringToColor.h"

VQCourseCardCell::VQCourseCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier, Layout layout,
                                   bool markerButton)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), inset_(layout.inset), titleHeight_(layout.titleHeight) {
    bgView_ = std::make_shared<ui::View>();
    bgView_->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView_);
    bgImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(kBackgroundImage));
    bgView_->addSubview(bgImageView_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(14));
    // The title runs a margin past the card's right edge: nothing of it may show there.
    titleLabel_->setBackgroundColor(ui::Color::clear());
    bgView_->addSubview(titleLabel_);
    // Numbers must lie between 1 and 6, as icons_ has six slots: number 3 goes to index 2. The
    // list is read here and not kept, since the array behind an initializer_list must not be used
    // after the constructor call.
    for (int number : layout.icons) {
        auto& icon = icons_[static_cast<std::size_t>(number - 1)];
        icon = std::make_shared<ui::ImageView>();
        bgView_->addSubview(icon);
    }
    if (markerButton) {
        // A button in the re-study cards, showing the same marker, that does nothing.
        auto button = std::make_shared<ui::Button>();
        button->setBackgroundImageForState(ui::Image::named(kMarkerImage), ui::ControlStateNormal);
        button->setBackgroundImageForState(ui::Image::named(kMarkerImage), ui::ControlStateHighlighted);
        button->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
        marker_ = button;
    } else {
        marker_ = std::make_shared<ui::ImageView>(ui::Image::named(kMarkerImage));
    }
    bgView_->addSubview(marker_);
}

// Needs bgView_, which the base constructor has made before a derived constructor's body runs.
// With lines set the label may wrap, but its frame still comes from placeLines.
std::shared_ptr<ui::Label> VQCourseCardCell::makeLabel(bool lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(13));
    label->setBackgroundColor(ui::Color::clear());
    if (lines) label->setNumberOfLines(0);
    bgView_->addSubview(label);
    return label;
}

// An icon the layout did not ask for is null and is skipped.
void VQCourseCardCell::placeIcon(int number, double y) {
    if (auto& icon = icons_[static_cast<std::size_t>(number - 1)]) icon->setFrame({8, y, 12, 12});
}

void VQCourseCardCell::place(const std::shared_ptr<ui::Label>& label, double x, double y, double w, double h) {
    if (label) label->setFrame({x, y, w, h});
}

void VQCourseCardCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    const double wc = content.width(), hc = content.height();
    // Comes before the card's bounds are read below. The height has to cover the layout's last
    // line: the selection card's ends at 182 + 24 = 206, so with insets of 3 its content view
    // needs 212.
    bgView_->setFrame({8, inset_, wc - 16, hc - 2 * inset_});
    const double b = bgView_->bounds().width();
    bgImageView_->setFrame(bgView_->bounds());
    titleLabel_->setFrame({8, inset_, wc - 16, titleHeight_});
    marker_->setFrame({b - 20, (bgView_->bounds().height() - 15) / 2, 15, 15});
    placeLines(b);
}

// ---- selection

VQXuankeDetailCell::VQXuankeDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : VQCourseCardCell(style, std::move(reuseIdentifier), {3, 30, {1, 2, 3, 4, 5, 6}}, false) {
    contentLabel1_ = makeLabel();
    contentLabel1_1_ = makeLabel();
    contentLabel2_ = makeLabel(true);
    contentLabel2_1_ = makeLabel();
    contentLabel3_ = makeLabel(true);
    contentLabel4_ = makeLabel();
    contentLabel4_1_ = makeLabel();
    contentLabel5_ = makeLabel();
    contentLabel6_ = makeLabel();
}

void VQXuankeDetailCell::placeLines(double b) {
    // Text starts at 28, right of the icons, and ends at b - 20, where the marker begins. For a
    // content width of 320, b is 304, half is 128 and the second column runs from 156 to 284.
    const double half = (b - 48) / 2;
    // Each icon is centred on its line: the first label spans 30 to 54 and the icon 36 to 48, both
    // around 42. Move the two together.
    placeIcon(1, 36);
    place(contentLabel1_, 28, 30, half, 24);
    place(contentLabel1_1_, 28 + half, 30, half, 24);
    placeIcon(2, 68);
    place(contentLabel2_, 28, 54, half, 40);
    place(contentLabel2_1_, 28 + half, 54, half, 40);
    placeIcon(3, 108);
    place(contentLabel3_, 28, 94, b - 48, 40);
    placeIcon(4, 140);
    place(contentLabel4_, 28, 134, b - 48, 24);
    place(contentLabel4_1_, 28 + half, 134, half, 24);
    placeIcon(5, 164);
    place(contentLabel5_, 28, 158, b - 48, 24);
    placeIcon(6, 188);
    place(contentLabel6_, 28, 182, b - 48, 24);
}

// ---- re-study registration

VQBaoMingDetailCell::VQBaoMingDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : VQCourseCardCell(style, std::move(reuseIdentifier), {5, 15, {1, 2, 3, 4}}, true) {
    contentLabel1_ = makeLabel();
    contentLabel1_1_ = makeLabel();
    contentLabel2_ = makeLabel();
    contentLabel2_1_ = makeLabel();
    contentLabel4_1_ = makeLabel();
}

void VQBaoMingDetailCell::placeLines(double b) {
    const double half = (b - 48) / 2;
    placeIcon(1, 24);
    place(contentLabel1_, 28, 24, b - 48, 12);
    // Icon 3 belongs to the second line and icon 2 to the third.
    placeIcon(3, 42);
    place(contentLabel1_1_, 28, 42, b - 48, 12);
    placeIcon(2, 62);
    place(contentLabel2_, 28, 62, half, 12);
    place(contentLabel2_1_, 28 + half, 62, half, 12);
    placeIcon(4, 82);
    place(contentLabel4_1_, 28, 82, b - 48, 12);
}

// ---- grade exams

VQKaoJiDetailCell::VQKaoJiDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : VQCourseCardCell(style, std::move(reuseIdentifier), {3, 15, {1, 2, 3, 4}}, false) {
    contentLabel1_ = makeLabel();
    contentLabel2_ = makeLabel();
    contentLabel3_ = makeLabel();
    contentLabel4_1_ = makeLabel();
}

// Icon and label share their top and their height of 12. The last line ends at 94, which with
// insets of 3 needs a content height of 100.
void VQKaoJiDetailCell::placeLines(double b) {
    placeIcon(1, 22);
    place(contentLabel1_, 28, 22, b - 48, 12);
    placeIcon(2, 42);
    place(contentLabel2_, 28, 42, b - 48, 12);
    placeIcon(3, 62);
    place(contentLabel3_, 28, 62, b - 48, 12);
    placeIcon(4, 82);
    place(contentLabel4_1_, 28, 82, b - 48, 12);
}
