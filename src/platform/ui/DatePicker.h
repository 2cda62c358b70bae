#pragma once
// A date picker (time, date, date and time, or count-down mode); a user's change sends
// ValueChanged.
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/Control.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
public:
    // A row of the wheels; the chosen date stands in a band across the middle.
    static constexpr double kRowHeight = 36;

    DatePicker();
    explicit DatePicker(Rect frame);  // the picker keeps its height, 216

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode m) { display::change(mode_, m); }
    fnd::WallTime date() const { return date_; }
    void setDate(fnd::WallTime d) { display::change(date_, d); }
    void setDateAnimated(fnd::WallTime d, bool /*animated*/) { display::change(date_, d); }
    std::optional<fnd::WallTime> minimumDate() const { return min_; }
    void setMinimumDate(std::optional<fnd::WallTime> d) { min_ = d; }
    std::optional<fnd::WallTime> maximumDate() const { return max_; }
    void setMaximumDate(std::optional<fnd::WallTime> d) { max_ = d; }
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int m) { minuteInterval_ = m; }
    const std::string& locale() const { return locale_; }
    void setLocale(std::string l) { display::change(locale_, std::move(l)); }
    const std::string& timeZone() const { return timeZone_; }  // "" = device zone
    void setTimeZone(std::string z) { display::change(timeZone_, std::move(z)); }

    // The user turns the wheels to a date (clamped to the limits); sends ValueChanged.
    void userPickDate(fnd::WallTime d);
    // The wheels side by side, left to right: hours and minutes (time, count-down), year,
    // month and day (date), day, hours and minutes (date and time).
    int numberOfWheels() const;
    // The user turns one wheel by rows (down the wheel: later); hours and minutes go round
    // within their day or hour. Sends ValueChanged when the date changes.
    void userTurnWheel(int wheel, int rows);

private:
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    fnd::WallTime date_;
    std::optional<fnd::WallTime> min_, max_;
    int minuteInterval_ = 1;
    std::string locale_ = "zh_CN";
    std::string timeZone_;
};

}  // namespace ui
