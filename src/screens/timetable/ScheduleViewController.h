#pragma once
// The root of tab 0 ("日程安排"): a switcher of three buttons over a paged area holding the
// latest arrangements, this week's grid and next week's grid side by side. The pages are
// made when the tab's view loads, so all three start loading at once. Taps on the switcher
// and swipes that come to rest keep the buttons and the page in step, each with its click key.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "screens/timetable/TodayScheduleViewController.h"
#include "screens/timetable/WeekScheduleViewController.h"

class ScheduleViewController : public BaseViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kTabClickKey = "s_school_schedule";
    static constexpr long kPagesTag = 93;
    static constexpr const char* kButtonTitleColour = "#868686";

    ScheduleViewController() = default;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void loadMyNav();
    void loadMainView();
    // A switcher button: its key, the button selected, its page scrolled into view.
    void titleButtonClicked(ui::Button& button);
    // A swipe came to rest: the key of the page it shows and its button selected.
    void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& todayButton() const { return todayButton_; }
    const std::shared_ptr<ui::Button>& weekButton() const { return weekButton_; }
    const std::shared_ptr<ui::Button>& nextWeekButton() const { return nextWeekButton_; }
    const std::shared_ptr<TodayScheduleViewController>& daySchedule() const { return daySchedule_; }
    const std::shared_ptr<ThisWeekScheduleViewController>& weekSchedule() const { return weekSchedule_; }
    const std::shared_ptr<NextWeekScheduleViewController>& nextWeekSchedule() const { return nextWeekSchedule_; }

private:
    void select(long page);

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> todayButton_, weekButton_, nextWeekButton_;
    std::shared_ptr<TodayScheduleViewController> daySchedule_;
    std::shared_ptr<ThisWeekScheduleViewController> weekSchedule_;
    std::shared_ptr<NextWeekScheduleViewController> nextWeekSchedule_;
};
