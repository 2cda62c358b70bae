/*
 * Lays out one row of the login form according to its type and passes the return key on to the
 * form. The owner sets the type and the delegate first; layoutSubviews then gives the field its
 * tag, frame, pictures and keyboard, so the tag that the form goes by is there only after a layout
 * pass. The password's switch is shared by layout and securyChange, and its state decides whether
 * the text is readable.
 */
#include "account/PelxLoginCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

PelxLoginCell::PelxLoginCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // A starting frame; the layout of an account or password row replaces it.
    textField_ = std::make_shared<ui::TextField>(ui::Rect{20, 13, 280, 20});
    // The cell hears the field's events itself and forwards the return key in
    // textFieldShouldReturn.
    textField_->setDelegate(this);
    textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField_->setFont(ui::Font::systemFont(15.1));
    textField_->setTextColor(pelxTextLowColor());
    contentView()->addSubview(textField_);
}

void PelxLoginCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Hidden first and shown again by the two types that have a field, so a strip stays without
    // one. The typed text is not touched, so it outlives repeated passes.
    textField_->setHidden(true);
    auto background = std::make_shared<ui::ImageView>();
    setBackgroundView(background);
    setBackgroundColor(ui::Color::clear());
    const ui::EdgeInsets caps{10, 10, 10, 10};
    switch (cellType_) {
    case Account:
        textField_->setHidden(false);
        textField_->setSecureTextEntry(false);
        textField_->setTag(kAccountTag);
        textField_->setFrame({20, 27, 280, 20});
        background->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets(caps));
        background->setFrame({8, 0, 304, 60});
        textField_->setPlaceholder("输入您的账号");
        textField_->setLeftView(std::make_shared<ui::ImageView>(ui::Image::named("denglu1.png")));
        textField_->setReturnKeyType(ui::ReturnKeyType::Next);
        break;
    case Password:
        textField_->setHidden(false);
        textField_->setSecureTextEntry(true);
        textField_->setKeyboardType(ui::KeyboardType::ASCIICapable);
        textField_->setReturnKeyType(ui::ReturnKeyType::Join);
        textField_->setTag(kPasswordTag);
        textField_->setFrame({20, 14, 280, 20});
        if (!switch_) {
            // Made once: a layout pass must not undo what the student switched.
            switch_ = std::make_shared<ui::ImageSwitch>(ui::Rect{0, 0, 48, 20});
            switch_->setTrackImage(ui::Image::named("denglu3.png"));
            switch_->setOverlayImage(ui::Image::named("denglu4.png"));
            switch_->setThumbImage(ui::Image::named("denglu34.png"));
            switch_->setTrackMaskImage(ui::Image::named("denglu43.png"));
            // On means hidden, so the password starts out unreadable.
            switch_->setOn(true);
            switch_->addTarget(
                this, [this](ui::Control& c) { securyChange(static_cast<ui::ImageSwitch&>(c)); },
                ui::ControlEventValueChanged);
        }
        // Takes the place of the value set above: on later passes the switch may be off, and the
        // text must then stay readable.
        textField_->setSecureTextEntry(switch_->isOn());
        textField_->setRightView(switch_);
        textField_->setRightViewMode(ui::TextFieldViewMode::Always);
        background->setImage(ui::Image::named("denglu7.png")->resizableImageWithCapInsets(caps));
        background->setFrame({8, 0, 304, 45});
        textField_->setPlaceholder("输入您的密码");
        textField_->setLeftView(std::make_shared<ui::ImageView>(ui::Image::named("denglu2.png")));
        break;
    default:
        background->setImage(ui::Image::named("login_textfield_mid.png"));
        // The strip's background has no height, so it takes up no room.
        background->setFrame({8, 0, 304, 0});
        break;
    }
}

// Called when the student moves the switch; it applies the new state at once, without waiting for
// a layout pass.
void PelxLoginCell::securyChange(ui::ImageSwitch& sender) {
    sender.setOnAnimated(sender.isOn(), true);
    textField_->setSecureTextEntry(sender.isOn());
}

bool PelxLoginCell::textFieldShouldReturn(ui::TextField& field) {
    // The field goes along so that the form can tell account from password by its tag.
    if (auto d = delegate_.lock()) d->loginTextFiledShouldReturn(field);
    return true;
}
