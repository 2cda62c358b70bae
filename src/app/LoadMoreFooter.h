#pragma once
// The button under a list that comes a page at a time: a tap (or a drag past the last row)
// asks for the next page, and the button says what became of the last one: more to come,
// the end, a page on its way, or a page that did not come (asked for again by the next tap).
// The list's pager (app/Pager.h) holds the page and sets what the button says.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ScreenLifetime.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"

namespace screenkit {

enum class PageOutcome { Failed, Ended, Added };
inline constexpr const char* kPageFailedTitle = "加载失败，点击重试";

class LoadMoreFooter {
public:
    static constexpr double kLoadDelay = 0.1;

    struct Titles {
        const char* more;
        const char* ended = nullptr;    // none: the list never says it has ended
        const char* loading = nullptr;  // none: the title stays while a page comes
    };
    struct Look {
        double height = 40;
        std::optional<double> fontSize = std::nullopt;  // none: the button's own
        ui::Color color = {};
        std::optional<ui::Color> highlighted = std::nullopt;
        std::optional<ui::EdgeInsets> titleInsets = std::nullopt;
        bool spinner = false;  // a grey activity indicator beside the title while a page comes
    };
    // Green titles, blue while pressed.
    static Look green(double height, std::optional<double> fontSize = std::nullopt);
    // Grey titles in 15 points, with the spinner.
    static Look grey(double height);

    LoadMoreFooter(Titles titles, Look look) : titles_(titles), look_(std::move(look)) {}

    // Makes the button, as wide as given, saying "more"; a tap calls `asked(screen)` while
    // the screen lives.
    template <class Screen, class Asked>
    void make(Screen& screen, double width, Asked asked) {
        ask_ = bound(screen, [asked = std::move(asked)](Screen& s) mutable { asked(s); });
        build(width);
    }

    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

    void showMore() { say(titles_.more, false); }
    void showEnded() { say(titles_.ended ? titles_.ended : titles_.more, false); }
    // A page is on its way: the loading title (when there is one) and the spinner.
    void showLoading() { say(titles_.loading ? titles_.loading : title().c_str(), true); }
    bool ended() const { return titles_.ended && title() == titles_.ended; }
    std::string title() const;

    // What became of the page asked for (the pager, app/Pager.h, says it): it failed, it was
    // the last, or more can come.
    void say(PageOutcome outcome);

    // A drag released more than `threshold` points past the last row asks for the next page
    // a moment later, as a tap would.
    void endedDragging(ui::ScrollView& sv, double threshold);

private:
    void build(double width);
    void say(const char* title, bool loading);

    Titles titles_;
    Look look_;
    std::function<void()> ask_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    fnd::TimerToken timer_;
};

}  // namespace screenkit
