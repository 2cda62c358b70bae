/*
 * Lets the student type an opinion and sends it as one line of joined fields. The controls are
 * built once on loading; from then on the text view's callbacks limit the input and keep the
 * placeholder and counter in step with it. Sending reads everything back from the controls: the
 * opinion from the text view, the wish to attach a report from the button's selected state.
 * Keyboard notifications are observed from each appearance until the screen starts to disappear. A
 * failed send leaves the screen as it was, while a successful one closes it.
 */
#include "account/SuggestionViewController.h"

#include "app/ScreenKit.h"
#include "common/AppException.h"
#include "common/Utf16.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/FormatText.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace {

// A crash report reads a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxReportBytes = 1 << 20;

// Counts UTF-16 units, the unit of kMaxLength, not the bytes of the UTF-8 string: 您好 is 6 bytes
// but counts 2, and an emoji outside the basic plane counts 2 as well.
std::size_t utf16Length(const std::string& text) { return common::toUtf16(text).size(); }

}  // namespace

void SuggestionViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(pelxBackgroundColor());
    // Must run before the screen appears, because viewDidAppear and the text callbacks use these
    // controls without checking for null.
    layOutScene();
}

// What the scene holds: the text area with its placeholder, the counter, the attach switch,
// the send button in the bar, and a tap on the background that closes the keyboard.
void SuggestionViewController::layOutScene() {
    suggestionField_ = std::make_shared<ui::TextView>(ui::Rect{10, 10, 300, 160});
    suggestionField_->setFont(ui::Font::systemFont(15));
    suggestionField_->setTextColor(pelxTextHighColor());
    suggestionField_->layer().borderWidth = 1;
    suggestionField_->layer().borderColor = pelxThemeLineColor();
    suggestionField_->layer().cornerRadius = 4;
    suggestionField_->setDelegate(this);
    view()->addSubview(suggestionField_);

    // Added after the text view so that it is drawn on top, inset 6 points across and 8 down from
    // the box's corner to lie where the first typed line begins.
    hoderPlaceLabel_ = std::make_shared<ui::Label>(ui::Rect{16, 18, 288, 20});
    hoderPlaceLabel_->setText(kPlaceholder);
    hoderPlaceLabel_->setFont(ui::Font::systemFont(15));
    hoderPlaceLabel_->setTextColor(pelxTextLowColor());
    hoderPlaceLabel_->setBackgroundColor(ui::Color::clear());  // over the text view
    // Without this the label would take the taps meant for the text view beneath it.
    hoderPlaceLabel_->setUserInteractionEnabled(false);
    view()->addSubview(hoderPlaceLabel_);

    // The counter stands under the box, across from the attach switch: the box's text
    // scrolls through all of it.
    textCountLabel_ = std::make_shared<ui::Label>(ui::Rect{210, 185, 94, 20});
    textCountLabel_->setFont(ui::Font::systemFont(13));
    textCountLabel_->setTextColor(pelxTextLowColor());
    // Right alignment keeps "/200" in place while the number before it grows from one digit to
    // three.
    textCountLabel_->setTextAlignment(ui::TextAlignment::Right);
    textCountLabel_->setBackgroundColor(ui::Color::clear());
    textCountLabel_->setHidden(true);
    textCountLabel_->setUserInteractionEnabled(false);
    view()->addSubview(textCountLabel_);

    // Spans x 10 to 210 and y 180 to 210, so it ends where the counter begins, and both are
    // centred on y 195. Widening either one makes them overlap.
    errorMessageButton_ = std::make_shared<ui::Button>(ui::Rect{10, 180, 200, 30});
    errorMessageButton_->setImageForState(ui::Image::named("feedback_check"), ui::ControlStateNormal);
    errorMessageButton_->setImageForState(ui::Image::named("feedback_check_selected"), ui::ControlStateSelected);
    errorMessageButton_->setTitleForState(std::string(kAttachTitle), ui::ControlStateNormal);
    errorMessageButton_->setTitleColorForState(pelxTextCenterColor(), ui::ControlStateNormal);
    errorMessageButton_->titleLabel()->setFont(ui::Font::systemFont(14));
    errorMessageButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    errorMessageButton_->setTitleEdgeInsets({0, 8, 0, -8});  // moved beside the box, not narrowed
    // The cast holds because this target is registered on a ui::Button alone; the action must not
    // be reused for another kind of control.
    errorMessageButton_->addTarget(
        this, [this](ui::Control& c) { errorMessageAction(static_cast<ui::Button&>(c)); },
        ui::ControlEventTouchUpInside);
    view()->addSubview(errorMessageButton_);

    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        kSendTitle, ui::BarButtonItemStyle::Bordered, this, [this](ui::BarButtonItem&) { sendSuggestion(); }));
    view()->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(this, [this](ui::GestureRecognizer&) { clickBackground(); }));
}

void SuggestionViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The tokens are kept in members because viewWillDisappear ends the observing through them.
    // The handlers get the controller as a parameter instead of capturing this.
    keyboardShown_ = center.addObserver(
        ui::kKeyboardDidShowNotification,
        screenkit::bound(*this,
                         [](SuggestionViewController& s, const fnd::Notification& n) { s.handleKeyboardDidShow(n); }));
    keyboardHidden_ = center.addObserver(
        ui::kKeyboardDidHideNotification,
        screenkit::bound(*this,
                         [](SuggestionViewController& s, const fnd::Notification&) { s.handleKeyboardDidHidden(); }));
}

void SuggestionViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Focus waits until the view is on screen, so the student can type without tapping the box
    // first.
    suggestionField_->becomeFirstResponder();
}

void SuggestionViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    // Counterpart of viewWillAppear: a screen that is covered or popped no longer reacts to
    // keyboards raised elsewhere, and coming back registers anew.
    keyboardShown_.reset();
    keyboardHidden_.reset();
}

void SuggestionViewController::handleKeyboardDidShow(const fnd::Notification& note) {
    (void)ui::keyboardInfo(note).frameEnd;  // read, and nothing moves
}

void SuggestionViewController::handleKeyboardDidHidden() {
    if (auto item = navigationItem()->rightBarButtonItem()) item->setTitle(kSendTitle);
}

// Typing stops at 200 characters: a change counts by where it starts, deletions always go.
bool SuggestionViewController::textViewShouldChangeTextInRangeReplacementText(ui::TextView&, ui::Range range,
                                                                              const std::string& text) {
    // An insertion at location 199 is accepted and one at 200 is refused. Empty replacement text
    // means a deletion, which passes at any location. The cast avoids comparing signed with
    // unsigned.
    return text.empty() || range.location < static_cast<std::size_t>(kMaxLength);
}

void SuggestionViewController::textViewDidChange(ui::TextView& field) {
    const bool empty = field.text().empty();
    // The placeholder is emptied rather than hidden, and comes back as soon as the last character
    // is deleted.
    hoderPlaceLabel_->setText(empty ? kPlaceholder : "");
    textCountLabel_->setHidden(empty);
    if (!empty) {
        std::string counter = kCounterFormat;
        // Replaces the two characters "%d", so three typed letters give "3/200". The format must
        // keep its "%d": if find came back with npos, replace would throw.
        counter.replace(counter.find("%d"), 2, std::to_string(utf16Length(field.text())));
        textCountLabel_->setText(counter);
    }
}

// The selected state is the sole record of the choice; sendSuggestion reads it from the button
// when sending.
void SuggestionViewController::errorMessageAction(ui::Button& sender) { sender.setSelected(!sender.isSelected()); }

void SuggestionViewController::clickBackground() { suggestionField_->resignFirstResponder(); }

std::optional<std::string> SuggestionViewController::crashReport() {
    std::string bytes;
    // kMaxReportBytes, 1048576 bytes, is the limit given to the read. A failed read counts as
    // having no report and does not stop the feedback.
    if (!fnd::readFile(fnd::Paths::inDocuments(kCrashReportFileName), bytes, kMaxReportBytes)) return std::nullopt;
    // Not UTF-8: the round trip through UTF-16 would change it.
    if (common::toUtf8(common::toUtf16(bytes)) != bytes) return std::nullopt;
    // An empty file passes the check above and is returned as an empty string, not as nullopt;
    // feedbackText treats the two alike.
    return bytes;
}

std::string SuggestionViewController::feedbackText(const std::string& opinion, bool attach,
                                                   const std::optional<std::string>& report) {
    if (!attach) return facade_detail::fillFormat("%@@%@@%@@%@", {opinion, kPlatform, kClientCode, kVersion});
    const std::string last = report && !report->empty() ? *report : std::string(kNoReport);
    return facade_detail::fillFormat("%@@%@@%@@%@@%@", {opinion, kPlatform, kClientCode, kVersion, last});
}

void SuggestionViewController::sendSuggestion() {
    // Read whatever the switch says; feedbackText leaves the report out when attaching is off.
    const auto report = crashReport();
    const std::string opinion = suggestionField_->text();
    // Only a text of no characters at all is turned back here; a single space counts as an
    // opinion.
    if (opinion.empty()) {
        screenkit::showAlert(kNoticeTitle, kEmpty);
        return;
    }
    const std::string text = feedbackText(opinion, errorMessageButton_->isSelected(), report);
    // The lambda borrows text by reference, so text has to stay alive until the overlay call has
    // returned its result.
    const auto sent = screenkit::underOverlay(*this, kSending, [&] { return serviceHelper->main().addOpinion(text); });
    // On failure the method ends before the pop, so the typed opinion and the switch stay as they
    // are for another try.
    if (!screenkit::tell(sent, {kNoticeTitle, kNotSent, kNotSent})) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    // After the pop only static constants are used, so the alert does not depend on this
    // controller still being held by the navigation stack.
    screenkit::showAlert(kNoticeTitle, kSent);
}
