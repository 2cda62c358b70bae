/*
 * Lays out the shared parts of a one-notification screen and sends its answers. The layout methods
 * read notify_ once and add their views straight away, so the record must be set before they run;
 * setting another later does not redraw them. A receipt goes from the button through hasRead and
 * sendAnswer to the school, and reaches the record and the store only once it was accepted.
 */
#include "screens/notices/NotifyScreen.h"

#include <algorithm>

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/MainCalls.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/NotifyAnswers.h"

namespace {

const ui::Color kCaptionColour = ui::Color::white(0.4);
const ui::Font kValueFont = ui::Font::systemFont(15);

}  // namespace

void NotifyScreen::showTitle() {
    view()->setBackgroundColor(ui::Color::white());
    setTitle(notify_.spname.value_or(""));
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{kCaptionX, 15, 280, 44});
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setTextColor(pelxTextHighColor());
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    titleLabel_->setText(notify_.title.value_or(""));
    view()->addSubview(titleLabel_);
}

std::shared_ptr<ui::Label> NotifyScreen::valueLabel(ui::Rect frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(kValueFont);
    label->setTextColor(pelxTextCenterColor());
    view()->addSubview(label);
    return label;
}

void NotifyScreen::caption(const char* text, double y) {
    auto label = std::make_shared<ui::Label>(ui::Rect{kCaptionX, y, 70, 20});
    label->setText(text);
    label->setFont(ui::Font::boldSystemFont(15));
    label->setTextColor(kCaptionColour);
    view()->addSubview(label);
}

double NotifyScreen::showTime(ui::Rect storyboardFrame, double measureWidth, double width, double extraHeight,
                              bool keepCentre) {
    timeLabel_ = valueLabel(storyboardFrame);
    const std::string begin = notify_.begintime.value_or(""), end = notify_.endtime.value_or("");
    // Without an end time the label keeps its storyboard frame and the height of one line is
    // returned.
    if (end.empty()) {
        timeLabel_->setText(begin);
        return ui::TextMetrics::lineHeight(kValueFont);
    }
    const std::string text = begin + kTimeFormatJoin + end;
    const double height = ui::TextMetrics::sizeWithFontConstrainedToSize(text, kValueFont, {measureWidth, 10000},
                                                                         ui::LineBreakMode::WordWrap)
                              .height;
    // Read before the frame changes, because resizing from the origin moves the centre. A label at
    // y 50 that grows from 20 to 40 high has its centre put back at 60, so it then starts at y 40.
    const ui::Point centre = timeLabel_->center();
    timeLabel_->setFrame({storyboardFrame.minX(), storyboardFrame.minY(), width, height + extraHeight});
    if (keepCentre) timeLabel_->setCenter(centre);
    timeLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    timeLabel_->setNumberOfLines(0);
    timeLabel_->setText(text);
    // The height of the text alone, without extraHeight; callers placing things below a label with
    // extra height must add it themselves.
    return height;
}

std::shared_ptr<ui::Label> NotifyScreen::textLabelAt(ui::Point origin, double fontSize) {
    const std::string content = notify_.content.value_or("");
    // fontSize affects only the measured height; the label itself keeps the system 15 font from
    // valueLabel. Measuring and drawing both wrap by character, so lines break by the same rule.
    const ui::Size size = ui::TextMetrics::sizeWithFontConstrainedToSize(content, ui::Font::systemFont(fontSize),
                                                                         {206, 1000}, ui::LineBreakMode::CharWrap);
    auto label = valueLabel({origin.x, origin.y, 206, size.height});
    label->setText(content);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    label->setNumberOfLines(0);
    return label;
}

void NotifyScreen::addReceiptButton(double below) {
    // For other values no button is made and readButton_ stays null.
    if (notify_.multif != 3 && notify_.multif != 4) return;
    // Content ending at 330 puts the button at 354; content ending at 316 or higher up leaves it
    // at 340.
    readButton_ = std::make_shared<ui::Button>(ui::Rect{85, std::max(340.0, below + 2 * kGap), 150, 35});
    readButton_->setBackgroundImageForState(ui::Image::named("button_read_n.png"), ui::ControlStateNormal);
    readButton_->setBackgroundImageForState(ui::Image::named("button_read_y.png"), ui::ControlStateDisabled);
    readButton_->setAccessibilityLabel(kReadLabel);
    readButton_->addTarget(
        this, [this](ui::Control& c) { hasRead(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
    if (notify_.expire == 1) readButton_->setEnabled(false);
    view()->addSubview(readButton_);
}

bool NotifyScreen::sendAnswer(const std::string& answer) {
    // The wait turns the run loop: the screen may be closed meanwhile, so it is kept for the call.
    auto keep = screenkit::keepAlive(*this);
    return screenkit::tell(serviceHelper->main().savePelxSmsRecvVlause(notifyanswers::notifyId(notify_), answer),
                           notifyanswers::kAnswerFailed);
}

// Offline, nothing is counted or sent. Online, the click is counted before the sending, so a
// failed attempt counts too.
void NotifyScreen::hasRead(ui::Button& sender) {
    if (!screenkit::online()) return;
    m_dbSingleton->saveClickNumByKey(receiptClickKey_);
    if (!screenkit::sendOnce(sender, [&] { return sendAnswer(notifyanswers::kReceiptAnswer); })) return;
    // Together these make a reopened screen show the button again but disabled: addReceiptButton
    // draws it for multif 4 and turns it off for expire 1.
    notify_.expire = 1;
    notify_.multif = 4;
    m_dbSingleton->updateSchoolNotifyTable(notify_);
}
