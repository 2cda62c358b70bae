/*
 * One cell class draws every row of the form. The constructor builds the same subviews whatever
 * the type, and layoutSubviews() hides them all, then shows and places those the type needs. The
 * type is fixed at construction, either given directly or worked out from the reuse identifier, so
 * a reused cell keeps its look. Typing and taps are passed on to a weakly held delegate, and a
 * cell without one still works as a plain field.
 */
#include "account/PelxCompleteInfoCell.h"

#include <array>

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

// In the order of the Type values, since the index is cast to a Type and back; a new look needs
// its entry at the same position in both.
constexpr std::array<const char*, 7> kIdentifiers = {
    "PelxCompleteInfoCellHeadImage", "PelxCompleteInfoCellEMail", "PelxCompleteInfoCellPhone", "PelxCompleteInfoCellQQ",
    "PelxCompleteInfoCellTip",       "PelxCompleteInfoCellSpace", "PelxCompleteInfoCellLine"};

// "PelxCompleteInfoCellPhone" is found at index 2, which is Phone. An unknown identifier becomes a
// Space, a row that shows nothing.
PelxCompleteInfoCell::Type typeOf(const std::string& identifier) {
    for (std::size_t i = 0; i < kIdentifiers.size(); ++i)
        if (identifier == kIdentifiers[i]) return static_cast<PelxCompleteInfoCell::Type>(i);
    return PelxCompleteInfoCell::Space;
}

// The cell's background: the picture stretched with 10-point caps in the frame.
void stretchedBackground(ui::TableViewCell& cell, const char* name, ui::Rect frame) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::named(name)->resizableImageWithCapInsets({10, 10, 10, 10}));
    cell.setBackgroundView(view);
    view->setFrame(frame);
}

}  // namespace

std::string PelxCompleteInfoCell::reuseIdentifierFor(Type type) { return kIdentifiers[static_cast<std::size_t>(type)]; }

// The style is ignored, as the main constructor always uses Subtitle. The identifier is copied,
// not moved, because typeOf() reads it in the same argument list, where the order of evaluation is
// not fixed.
PelxCompleteInfoCell::PelxCompleteInfoCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : PelxCompleteInfoCell(typeOf(reuseIdentifier), reuseIdentifier) {}

PelxCompleteInfoCell::PelxCompleteInfoCell(Type type, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)), cellType_(type) {
    setBackgroundColor(ui::Color::clear());
    textField_ = std::make_shared<ui::TextField>();
    textField_->setDelegate(this);
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    contentView()->addSubview(textField_);

    label_ = std::make_shared<ui::Label>();
    // The note lies on the screen's ground, and the asterisk's box, taller than its row,
    // lies over the separator and the next row: only their words may show.
    label_->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(label_);

    button_ = std::make_shared<ui::Button>();
    button_->setImageForState(ui::Image::named("default_icon.png"), ui::ControlStateNormal);
    button_->setAccessibilityLabel(kAvatarLabel);
    button_->addTarget(
        this,
        [this](ui::Control&) {
            // The keyboard is put away first, so no field is still being edited when the delegate
            // acts on the tap.
            ui::Application::sharedApplication().resignFirstResponderAnywhere();
            if (auto d = delegate_.lock()) d->completeInfoCellHeadImageButtonClicked(*button_);
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(button_);
    static const char* const icons[] = {"icon_complete_email.png", "icon_complete_phone.png", "icon_complete_qq.png"};
    static const long tags[] = {kEMailTag, kPhoneTag, kQQTag};
    // These three types have consecutive values, so subtracting EMail gives an index from 0 to 2:
    // Phone is 2 - 1 = 1, the phone icon and tag 12. The tag lets the delegate, which is handed
    // only the field, tell which one it is.
    if (type == EMail || type == Phone || type == QQ) {
        imageView()->setImage(ui::Image::named(icons[type - EMail]));
        textField_->setTag(tags[type - EMail]);
    }
    mark_ = std::make_shared<ui::ImageView>(ui::Image::named("header_write_icon.png"));
    // The mark lies over a corner of the avatar button; with interaction off, it takes no touches
    // itself.
    mark_->setUserInteractionEnabled(false);
    contentView()->addSubview(mark_);
}

void PelxCompleteInfoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Layout can run many times, so each pass starts from everything hidden and no background, and
    // each case turns on only what it needs.
    textField_->setHidden(true);
    button_->setHidden(true);
    label_->setHidden(true);
    mark_->setHidden(true);
    imageView()->setFrame({20, 15, 21, 21});
    textField_->setFrame({45, 15, 245, 20});
    setBackgroundView(nullptr);

    switch (cellType_) {
    case HeadImage:
        button_->setHidden(false);
        button_->setFrame({115, 0, 90, 90});
        button_->layer().borderWidth = 2;
        button_->layer().borderColor = ui::Color::white();
        button_->layer().cornerRadius = 8;
        // Clipping makes the rounded corners cut the pictures as well as the border.
        button_->setClipsToBounds(true);
        button_->setBackgroundImageForState(ui::Image::named("login_avatar.png"), ui::ControlStateNormal);
        mark_->setHidden(false);
        // Flush with the button's top right corner: 193 + 12 = 205 = 115 + 90.
        mark_->setFrame({193, 0, 12, 12});
        contentView()->bringSubviewToFront(mark_);
        break;
    case EMail:
    case Phone:
    case QQ: {
        static const char* const backgrounds[] = {"top.png", "middle.png", "bottom.png"};
        static const char* const placeholders[] = {"输入邮箱", "输入手机号", "输入QQ"};
        // Picks the background and the placeholder together: QQ is 3 - 1 = 2, which gives
        // "bottom.png" and the QQ prompt.
        const int i = cellType_ - EMail;
        textField_->setHidden(false);
        stretchedBackground(*this, backgrounds[i], {8, 0, 304, 45});
        textField_->setPlaceholder(placeholders[i]);
        textField_->setKeyboardType(cellType_ == EMail ? ui::KeyboardType::EmailAddress
                                                       : ui::KeyboardType::NamePhonePad);
        textField_->setReturnKeyType(cellType_ == QQ ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next);
        if (cellType_ != QQ) {
            label_->setHidden(false);
            label_->setText("*");
            label_->setTextColor(ui::Color::rgb(255, 0, 0));
            label_->setFont(ui::Font::systemFont(30));
            label_->setNumberOfLines(1);
            // Starts where the text field ends (45 + 245 = 290); sizeToFit() then grows the empty
            // box around the asterisk.
            label_->setFrame({290, 15, 0, 0});
            label_->sizeToFit();
        }
        break;
    }
    case Tip:
        label_->setHidden(false);
        label_->setText(kTip);
        label_->setFont(ui::Font::systemFont(13));
        label_->setTextColor(ui::Color::white(1.0 / 3.0));
        label_->setNumberOfLines(0);
        label_->setLineBreakMode(ui::LineBreakMode::CharWrap);
        // The width is given and the height left at zero, for sizeToFit() to find from the wrapped
        // text.
        label_->setFrame({8, 0, 304, 0});
        label_->sizeToFit();
        break;
    case Line: stretchedBackground(*this, "login_textfield_line.png", {8, 0, 304, 1}); break;
    default: break;
    }
}

bool PelxCompleteInfoCell::textFieldShouldReturn(ui::TextField& field) {
    if (auto d = delegate_.lock()) d->completeInfoCellTextFieldShouldReturn(field);
    return true;
}

bool PelxCompleteInfoCell::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field,
                                                                                   ui::Range range,
                                                                                   const std::string& text) {
    // With no delegate the edit is allowed, so the field stays usable.
    auto d = delegate_.lock();
    return d ? d->completeInfoCellTextFieldShouldChangeCharactersInRangeReplacementString(field, range, text) : true;
}
