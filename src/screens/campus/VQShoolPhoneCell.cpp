/*
 * Shows one department as a white card with its name, phone number and call button. The
 * constructor creates the views with provisional frames; layoutSubviews then reads vqPhoneName and
 * vqPhoneNumber, fills the views and sizes the card to the name. The button either dials directly
 * or passes a list of numbers to the delegate.
 */
#include "screens/campus/VQShoolPhoneCell.h"

#include <algorithm>

#include "app/ScreenLifetime.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"
#include "screens/campus/PhoneDial.h"

VQShoolPhoneCell::VQShoolPhoneCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    const double W = frame().width();
    cardView_ = std::make_shared<ui::View>(ui::Rect{10, 5, W - 20, 60});
    cardView_->setBackgroundColor(ui::Color::white());
    addSubview(cardView_);
    const double C = cardView_->frame().width();

    phoneNameLabel_ = std::make_shared<ui::Label>(ui::Rect{5, 5, W - 85, kNameHeight});
    phoneNameLabel_->setBackgroundColor(ui::Color::clear());
    // Zero lines means no limit, so a long name wraps and the card can grow with it.
    phoneNameLabel_->setNumberOfLines(0);
    phoneNameLabel_->setFont(ui::Font::systemFont(kNameSize));
    const double L = phoneNameLabel_->frame().height();

    phoneNumberImageView_ = std::make_shared<ui::ImageView>(ui::Rect{5, L + 10, 20, 20});
    phoneNumberImageView_->setImage(ui::Image::named(kPhoneImage));

    phoneNumberLabel_ = std::make_shared<ui::Label>(ui::Rect{28, L + 10, C * 0.5 - 28, 20});
    phoneNumberLabel_->setBackgroundColor(ui::Color::clear());
    phoneNumberLabel_->setFont(ui::Font::systemFont(kNumbersSize));
    phoneNumberLabel_->setTextColor(pelxTextLowColor());

    callButton_ = std::make_shared<ui::Button>(ui::Rect{C - 55, 6, 50, 50});
    callButton_->setImageForState(ui::Image::named(kCallImage), ui::ControlStateNormal);
    callButton_->setAccessibilityLabel(kCallLabel);
    callButton_->addAction(screenkit::bound(*this, [](VQShoolPhoneCell& s, ui::Control&) { s.callPhone(); }),
                           ui::ControlEventTouchUpInside);

    for (const ui::ViewPtr& v : {ui::ViewPtr(phoneNameLabel_), ui::ViewPtr(phoneNumberImageView_),
                                 ui::ViewPtr(phoneNumberLabel_), ui::ViewPtr(callButton_)})
        cardView_->addSubview(v);
}

// Static, so a height can be worked out from the name alone, without a cell.
double VQShoolPhoneCell::nameHeight(const std::string& name, double width) {
    return ui::TextMetrics::measure(name, ui::Font::systemFont(kNameSize), width).height;
}

void VQShoolPhoneCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double W = frame().width();
    const bool named = !vqPhoneName.empty();
    if (named) {
        phoneNameLabel_->setText(vqPhoneName);
        // kNameHeight is the minimum, so a short name does not shrink the card.
        phoneNameLabel_->setFrame({5, 5, W - 85, std::max(nameHeight(vqPhoneName, W), kNameHeight)});
    } else {
        phoneNameLabel_->setText({});
    }
    const double L = phoneNameLabel_->frame().height();
    // Everything below the name hangs on its height L. With L = 40 the card is 75 high, the number
    // row runs from 50 to 70 and the button's top is at 37.5 - 25 = 12.5, which keeps it centred.
    cardView_->setFrame({10, 5, W - 20, L + 35});
    const double C = cardView_->frame().width(), H = cardView_->frame().height();
    phoneNumberImageView_->setFrame({5, L + 10, 20, 20});
    phoneNumberLabel_->setFrame({28, L + 10, C * 0.5 - 28, 20});
    callButton_->setFrame({C - 55, H * 0.5 - 25, 50, 50});
    // Adding the name lets a screen reader tell the call buttons of different rows apart.
    callButton_->setAccessibilityLabel(kCallLabel + vqPhoneName);

    // Decided anew for every department the row shows.
    const bool numbers = named && !vqPhoneNumber.empty();
    phoneNumberImageView_->setHidden(!numbers);
    phoneNumberLabel_->setHidden(!numbers);
    // The number appears only beside a name; otherwise the text is emptied too, so a reused row
    // keeps nothing of its previous department.
    phoneNumberLabel_->setText(numbers ? vqPhoneNumber : std::string());
}

// A comma marks several numbers in one string. "123" is dialled at once, while "123,456" goes
// whole to the delegate, which does the splitting or choosing; without a delegate nothing happens.
void VQShoolPhoneCell::callPhone() {
    if (vqPhoneNumber.find(',') == std::string::npos) {
        campus::dial(vqPhoneNumber);
        return;
    }
    if (auto d = delegate()) d->callThePhone(vqPhoneNumber);
}
