#pragma once
// The twin plain screens of a vote ("投票", the scene "TouPiao") and a survey ("调研", the
// scene "DiaoYan"): title, time and text; while open, radio buttons for one choice or
// check boxes for several and a submit button; once answered, everyone's counts as a small
// bar chart (ResultView), fetched again each time the screen is shown online. The program
// itself opens the notification detail instead; the scenes are opened by identifier.
#include <memory>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/notices/NotifyScreen.h"
#include "screens/notices/PelxNotifyCell.h"

class PollScreen : public NotifyScreen {
public:
    // What sets the twins apart.
    struct Twin {
        const char* identifier;
        double timeMeasureWidth;  // both times are measured this wide (the label is 200 wide)
        double optionWidth;       // the width of an option's label
        // One choice shows its options only when the option text lists them ("#" and "|").
        bool singleNeedsList;
        const char* submitClickKey;
        // Recorded once for each option looked at while a multiple choice is put together.
        const char* choiceClickKey;
    };

    static constexpr const char* kRadioOff = "RadioButton-Unselected.png";
    static constexpr const char* kRadioOn = "RadioButton-Selected.png";
    static constexpr const char* kCheckBoxOff = "CheckBox-Unselected.png";
    static constexpr const char* kCheckBoxOn = "CheckBox-selected.png";
    static constexpr const char* kSubmitImage = "button_submit.png";
    static constexpr const char* kSubmitLabel = "提交";  // the submit picture's words
    static constexpr const char* kOptionLabel = "选项";  // with the option's number: a choice's words
    static constexpr const char* kNameFormat = "、";     // "1、非常满意" under the bars

    explicit PollScreen(Twin twin) : NotifyScreen(twin.submitClickKey), twin_(twin) {}

    void viewDidLoad() override;
    // Each time the screen is shown: the counts of an answered poll, else the choices (made
    // once, so marks survive).
    void viewDidAppear(bool animated) override;

    // The choices (radio buttons or check boxes) with their labels and the submit button.
    void showSelectedItem();
    // A choice's action: a check box toggles; a radio button, when not yet selected, takes
    // the selection from the others.
    void itemSelected(ui::Button& sender);
    // Sends the chosen options' numbers ("2", or "1#3#" for several); once the school took
    // them, the poll is answered and stored and the counts take the choices' place.
    void submit(ui::Button& sender);
    // The counts: fetched online (the stored ones offline) and drawn under the text.
    void showResult();

    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::vector<std::shared_ptr<ui::Button>>& items() const { return items_; }
    const std::vector<std::shared_ptr<ui::Label>>& options() const { return options_; }
    const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }
    // The counts and the numbered option names of the chart on show.
    const std::vector<double>& tallies() const { return tallies_; }
    const std::vector<std::string>& optionNames() const { return optionNames_; }
    const std::shared_ptr<ResultView>& resultView() const { return resultView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicator() const { return indicator_; }

private:
    void clearChoices();
    void presentResult(ui::Point origin);

    Twin twin_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::vector<std::shared_ptr<ui::Button>> items_;
    std::vector<std::shared_ptr<ui::Label>> options_;
    std::shared_ptr<ui::Button> submitButton_;
    bool choicesShown_ = false;
    std::vector<double> tallies_;
    std::vector<std::string> optionNames_;
    std::shared_ptr<ResultView> resultView_;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    int showing_ = 0;  // counts fetched for an earlier showing are dropped
};

class TouPiaoViewController : public PollScreen {
public:
    static constexpr Twin kTwin{
        scenes::kTouPiao, 206, 180, true, "s_school_notice_notice_vote_to_reply", "s_school_notice_reply_choice_send"};
    TouPiaoViewController() : PollScreen(kTwin) {}
};

class DiaoYanViewController : public PollScreen {
public:
    static constexpr Twin kTwin{scenes::kDiaoYan, 200, 206, false, "s_school_notice_notice_survey_to_reply", nullptr};
    DiaoYanViewController() : PollScreen(kTwin) {}
};
