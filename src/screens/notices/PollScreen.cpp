/*
 * Shows one poll in one of two states: choices to mark and submit, or a chart of the counts. Each
 * appearance picks the state from the notification's expire flag, and a successful submit moves
 * from the first to the second by removing the choices, storing the notification and asking for
 * the counts. Choices, answer and chart share one numbering, the position in the option text
 * counted from 1. Drawing the chart always goes through the notification held here, whether its
 * counts were just fetched or stored earlier.
 */
#include "screens/notices/PollScreen.h"

#include "app/ScreenKit.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/NotifyAnswers.h"

namespace {

// The storyboard's frame of the time label and the text label's origin.
constexpr ui::Rect kPollTimeFrame{95, 64, 200, 51};
constexpr double kPollTextTop = 128;
// Leaves a gap between rows: 6 points under a radio button 21 high, 10 under a check box 17 high.
constexpr double kOptionPitch = 27;

}  // namespace

void PollScreen::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    showTitle();
    // Comes before the caption, which is placed from the height returned here and the time label's
    // centre.
    const double timeHeight = showTime(kPollTimeFrame, twin_.timeMeasureWidth, 200, 31, true);
    caption("时间：", timeLabel_->center().y - timeHeight / 2 - 1);
    contentLabel_ = textLabelAt({kValueX, kPollTextTop}, 15);
    caption("内容：", kPollTextTop);
}

void PollScreen::viewDidAppear(bool animated) {
    NotifyScreen::viewDidAppear(animated);
    if (notify_.expire == 1) showResult();
    else if (!choicesShown_) showSelectedItem();
}

void PollScreen::showSelectedItem() {
    // Set before the early return below, so a poll whose options are not listed is not tried again
    // at the next appearance.
    choicesShown_ = true;
    const std::string info = notify_.answerinfo.value_or("");
    const bool single = notify_.multif == 0, multiple = notify_.multif == 1;
    if (single && twin_.singleNeedsList && !notifyanswers::listsOptions(info)) return;
    const ui::Rect text = contentLabel_->frame();
    if (single || multiple) {
        const auto texts = notifyanswers::answerItems(info);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The third option (i = 2) starts 27 * 2 + 5 = 59 points below the text.
            const double y = text.maxY() + kOptionPitch * static_cast<double>(i) + 5;
            auto button = std::make_shared<ui::Button>(multiple ? ui::Rect{text.minX(), y, 17, 17}
                                                                : ui::Rect{text.minX(), y, 20, 21});
            button->setImageForState(ui::Image::named(multiple ? kCheckBoxOff : kRadioOff), ui::ControlStateNormal);
            button->setImageForState(ui::Image::named(multiple ? kCheckBoxOn : kRadioOn), ui::ControlStateSelected);
            button->setAccessibilityLabel(kOptionLabel + std::to_string(i + 1));
            button->addTarget(
                this, [this](ui::Control& c) { itemSelected(static_cast<ui::Button&>(c)); },
                ui::ControlEventTouchUpInside);
            // One radio button is marked from the start and itemSelected never leaves the group
            // without one, so a single choice with options always has an answer.
            if (single && i == 0) button->setSelected(true);
            view()->addSubview(button);
            items_.push_back(button);
            auto label = valueLabel({button->frame().minX() + 20, y, twin_.optionWidth, 21});
            label->setText(texts[i]);
            options_.push_back(label);
        }
    }
    submitButton_ = std::make_shared<ui::Button>(ui::Rect{85, 340, 150, 35});
    submitButton_->setBackgroundImageForState(ui::Image::named(kSubmitImage), ui::ControlStateNormal);
    submitButton_->setAccessibilityLabel(kSubmitLabel);
    submitButton_->addTarget(
        this, [this](ui::Control& c) { submit(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
    view()->addSubview(submitButton_);
}

void PollScreen::itemSelected(ui::Button& sender) {
    if (notify_.multif == 1) {
        sender.setSelected(!sender.isSelected());
        return;
    }
    if (sender.isSelected()) return;
    for (const auto& item : items_) item->setSelected(false);
    sender.setSelected(true);
}

void PollScreen::submit(ui::Button& sender) {
    if (!screenkit::online()) return;
    // Counted before the answer is checked, so a submit with nothing chosen counts too.
    m_dbSingleton->saveClickNumByKey(twin_.submitClickKey);
    std::string answer;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool chosen = items_[i]->isSelected();
        if (notify_.multif == 0 && chosen) {
            answer = std::to_string(i + 1);
            break;
        }
        if (notify_.multif == 1) {
            // Runs for chosen and unchosen options alike: four check boxes record four clicks. The
            // survey's key is null, which skips this.
            if (twin_.choiceClickKey) m_dbSingleton->saveClickNumByKey(twin_.choiceClickKey);
            if (chosen) answer += std::to_string(i + 1) + "#";
        }
    }
    if (answer.empty()) {
        screenkit::showAlert(notifyanswers::kNoticeTitle, notifyanswers::kNothingChosen);
        return;
    }
    if (!screenkit::sendOnce(sender, [&] { return sendAnswer(answer); })) return;  // the choices stay for another try
    clearChoices();
    // The notification is marked before it is written, so the stored record carries the mark.
    notifyanswers::markAnswered(notify_);
    m_dbSingleton->updateSchoolNotifyTable(notify_);
    showResult();
}

// The views must leave their superview before the pointers go, since the superview would otherwise
// keep showing them. choicesShown_ stays true, so the choices are not built again.
void PollScreen::clearChoices() {
    if (submitButton_) submitButton_->removeFromSuperview();
    for (const auto& item : items_) item->removeFromSuperview();
    for (const auto& option : options_) option->removeFromSuperview();
    submitButton_.reset();
    items_.clear();
    options_.clear();
}

void PollScreen::showResult() {
    // Numbers this showing: if a second one starts while the first still waits, the first answer
    // carries 1, finds 2 and is dropped before it touches the notification or the chart.
    const int showing = ++showing_;
    if (resultView_) resultView_->removeFromSuperview();
    if (indicator_) indicator_->removeFromSuperview();
    resultView_.reset();
    const ui::Rect text = contentLabel_->frame();
    const double h = ui::TextMetrics::sizeWithFontConstrainedToSize(notify_.content.value_or(""),
                                                                    ui::Font::systemFont(15), {text.width(), 1000},
                                                                    ui::LineBreakMode::CharWrap)
                         .height;
    // Text starting at 128 and measured 40 high puts the chart at 128 + 40 + 15 = 183 and the
    // spinner's centre at 223.
    const ui::Point origin{text.minX(), text.minY() + h + 15};
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    indicator_->setFrame({0, 0, 40, 40});
    indicator_->setCenter({view()->center().x, origin.y + 40});
    indicator_->startAnimating();
    view()->addSubview(indicator_);
    if (!screenkit::online()) {
        presentResult(origin);  // the counts stored last
        return;
    }
    notifyanswers::fetchCounts(
        *this, serviceHelper, notify_,
        [showing, origin](PollScreen& s, std::optional<std::string> counts, const SessionToken& session) {
            if (s.showing_ != showing) return;
            notifyanswers::takeCounts(SessionStore(s.m_dbSingleton, session), s.notify_, counts);
            s.presentResult(origin);
        });
}

// Needs the spinner showResult made, and ends it once the chart is built. Absent counts or option
// text are read as empty strings.
void PollScreen::presentResult(ui::Point origin) {
    tallies_ = notifyanswers::answerCounts(notify_.replycontent.value_or(""));
    optionNames_.clear();
    const auto texts = notifyanswers::answerItems(notify_.answerinfo.value_or(""));
    for (std::size_t i = 0; i < texts.size(); ++i)
        optionNames_.push_back(std::to_string(i + 1) + kNameFormat + texts[i]);
    resultView_ = std::make_shared<ResultView>(tallies_, optionNames_, ui::Rect{origin.x, origin.y, 20, 21});
    indicator_->stopAnimating();
    indicator_->removeFromSuperview();
    view()->addSubview(resultView_);
}
