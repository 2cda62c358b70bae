#pragma once
// What every screen is written with: the network and chat flags, the screen's
// measures, a list above the tab bar, the titled push, loads that call the school off the
// main thread, the blocking call under the busy overlay, telling a failed call, the
// pull-to-refresh header of a list and the pictures an empty or offline list shows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/LoadMoreFooter.h"
#include "app/ProgressOverlay.h"
#include "app/ScreenLifetime.h"
#include "common/widgets/ZEBRefreshTableHeaderView.h"
#include "facade/Reply.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class AlertView;
}

namespace screenkit {

// The application delegate's flags (false without one): the network is reachable; the
// chat stream is up.
bool online();
bool chatConnected();
void showNetworkIndicator(bool shown);

// The main screen's size, and the height of a list under the status bar and above the tab
// bar.
double screenWidth();
double screenHeight();
double listHeight();

// A list as wide as the screen's view and listHeight() tall, on the theme's ground, without
// separator lines, answering to the data source and delegate given; added to the view.
std::shared_ptr<ui::TableView> addList(ui::ViewController& screen, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate);

// Pushes `screen` onto the navigation stack of `from`, titled, with the tab bar hidden.
void push(ui::ViewController& from, const ui::ViewControllerPtr& screen, const std::string& title);

// Lets go of a screen once the current run-loop turn has ended.
void releaseAfterTurn(std::shared_ptr<ui::ViewController> screen);

enum class Indicator { Hidden, Shown };

// Runs `call` on a global queue, then `apply(result)` on the main thread, whatever became
// of the screen that asked: for what must happen anyway (a receipt the school took is
// stored). `call` must not touch a screen: it gets what it needs captured on the main
// thread before (the facade, the store, the session's token for what it writes).
template <class Call, class Apply>
void inBackground(Call call, Apply apply) {
    fnd::globalQueue().async([call = std::move(call), apply = std::move(apply)]() mutable {
        auto result = call();
        fnd::mainQueue().async(
            [apply = std::move(apply), result = std::move(result)]() mutable { apply(std::move(result)); });
    });
}

// Runs `call` on a global queue, then `apply(screen, result)` on the main thread while the
// screen lives.
template <class Screen, class Call, class Apply>
void loadInBackground(Screen& screen, Call call, Apply apply, Indicator indicator = Indicator::Hidden) {
    const bool shown = indicator == Indicator::Shown;
    if (shown) showNetworkIndicator(true);
    inBackground(std::move(call), [shown, apply = bound(screen, std::move(apply))](auto result) mutable {
        if (shown) showNetworkIndicator(false);
        apply(std::move(result));
    });
}

// A blocking call of the facade under the busy overlay, which locks the screen's view and
// bar buttons. Its wait turns the main loop, where the screen may be popped: the screen stays
// alive until the run-loop turn that made the call has ended, so the caller may still use it
// afterwards; it looks again before it touches the screen's stack.
template <class Call>
auto underOverlay(ui::ViewController& screen, const std::string& label, Call call,
                  Indicator indicator = Indicator::Hidden) {
    auto keep = keepAlive(screen);
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(screen, label, true);
    if (indicator == Indicator::Shown) showNetworkIndicator(true);
    auto result = call();
    if (indicator == Indicator::Shown) showNetworkIndicator(false);
    ProgressOverlay::hideHUDForViewControllerAnimated(screen, true);
    releaseAfterTurn(std::move(keep));
    return result;
}
// The same without a label, laid over the screen's view.
template <class Call>
auto underOverlay(ui::ViewController& screen, Call call) {
    auto keep = keepAlive(screen);
    ProgressOverlay::showHUDAddedToAnimated(screen.view(), true);
    auto result = call();
    ProgressOverlay::hideAllHUDsForViewAnimated(screen.view(), true);
    releaseAfterTurn(std::move(keep));
    return result;
}

// Sends from a control once: the control is disabled while `send` runs (its wait turns the
// run loop, where a second tap could land) and enabled again only when `send` answers
// false, so a refused answer can be tried again and an accepted one is not sent twice.
template <class Send>
bool sendOnce(ui::Control& sender, Send send) {
    sender.setEnabled(false);
    const auto keep = ui::Weak<ui::Control>(&sender).lock();
    const bool sent = send();
    if (!sent) sender.setEnabled(true);
    return sent;
}

// The school's own words as a screen shows them: without control characters (a line break
// stays, a tab is a space, an escape sequence goes whole), bidi controls and zero-width marks
// (but a joiner between two pictographs), without blanks around them, and at most
// kMaxSchoolTextLength characters, the last of a longer text "…". Every alert passes its
// texts through it, and so does a screen that shows the school's words otherwise.
inline constexpr std::size_t kMaxSchoolTextLength = 300;
std::string schoolText(std::string_view text);
// The same, or the screen's own text where the school's comes to nothing.
std::string schoolTextOr(std::string_view text, const std::string& otherwise);

// What a screen tells the student when a call of the facade failed, in its own words.
struct FailureTexts {
    FailureTexts(std::string title, std::string refused, std::string noAnswer, std::string unexplained = {})
        : title(std::move(title)),
          refused(std::move(refused)),
          noAnswer(std::move(noAnswer)),
          unexplained(std::move(unexplained)) {}

    std::string title;        // the alert's
    std::string refused;      // the school's no; left empty, the school's own reason
    std::string noAnswer;     // not reached, timed out, unreadable
    std::string unexplained;  // the school's no without a reason to show; left empty, noAnswer
};
// The text for a reply that failed.
template <class T>
std::string failureText(const Reply<T>& reply, const FailureTexts& texts) {
    if (!reply.refused()) return texts.noAnswer;
    if (!texts.refused.empty()) return texts.refused;
    return schoolTextOr(reply.refusal().reason, texts.unexplained.empty() ? texts.noAnswer : texts.unexplained);
}
// The one-button alert "确定", its texts passed through schoolText: how a screen tells the
// student anything that is not a failed call (tell), and what the facade's own alerts show.
void showAlert(const std::string& title, const std::string& message);
// A one-button alert with a button of its own, whose press runs `closed`; the alert is its
// own delegate.
std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed = {});
// Tells a failed reply in the one-button alert (its title, its text); an answered reply
// tells nothing. True when it was answered.
template <class T>
bool tell(const Reply<T>& reply, const FailureTexts& texts) {
    if (reply) return true;
    showAlert(texts.title, failureText(reply, texts));
    return false;
}

// The picture behind a list's rows (no name: none).
void showListPicture(ui::TableView& table, const char* name);
// The picture an empty list shows over itself: added once while the list is empty (tagged),
// half transparent, at its own size, centred across and a quarter down (or centred in the
// area given); removed when rows come.
void keepEmptyListPicture(ui::TableView& table, bool empty, const std::string& image, long tag,
                          std::optional<ui::Rect> centredIn = std::nullopt);

// The pull-to-refresh header of a list: it sits above the table's rows, answers "loading"
// from a pull until the screen says the load has ended, and on a pull starts the screen's
// load a moment later; offline it shows the no-network banner and closes by itself, or
// (a list read from the store) loads all the same.
class PullToRefresh : public ZEBRefreshTableHeaderDelegate {
public:
    static constexpr double kLoadDelay = 0.1;
    static constexpr double kOfflineEnd = 1.2;

    // How the screen hands its scrolling on: the header's own way, or a pull that starts
    // the refresh while the finger is still down.
    enum class Trigger { OnRelease, WhilePulling };
    enum class Offline { Banner, Load };

    PullToRefresh(ui::ViewController& owner, std::function<void()> load, Trigger trigger = Trigger::OnRelease,
                  Offline offline = Offline::Banner);

    // Makes the header above the table's rows and shows its last update: as tall as the
    // list area between the bars, or in the frame given.
    void attachTo(const std::shared_ptr<ui::TableView>& table);
    void attachTo(const std::shared_ptr<ui::TableView>& table, const ui::Rect& frame);
    // A load the screen starts itself: the header shows it.
    void beginLoading();
    // The first load of a screen that appears: online the header shows it and it starts;
    // offline the no-network banner says why nothing comes (or nothing happens).
    void loadIfOnline(bool bannerOffline);
    // The load has ended: the flag clears and the header closes.
    void finish();
    // The load has ended without what it asked for: the flag clears, and a header that
    // shows the load says `text` in its place and closes kOfflineEnd later (at once when it
    // shows none). A pull meanwhile starts a new load.
    void failed(const char* text);
    bool isRefreshing() const { return refreshing_; }
    void setRefreshing(bool refreshing) { refreshing_ = refreshing; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& header() const { return header_; }

    // The table's scroll callbacks.
    void scrolled(ui::ScrollView& sv);
    void endedDragging(ui::ScrollView& sv);

    void zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView&) override;
    bool zebRefreshTableHeaderDataSourceIsLoading(ZEBRefreshTableHeaderView&) override { return refreshing_; }
    std::optional<fnd::WallTime> zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) override;

private:
    void showOfflineBanner();

    ui::Weak<ui::ViewController> owner_;
    std::function<void()> load_;
    Trigger trigger_;
    Offline offline_;
    std::weak_ptr<ui::TableView> table_;
    std::shared_ptr<ZEBRefreshTableHeaderView> header_;
    bool refreshing_ = false;
    fnd::TimerToken timer_;
    fnd::TimerToken closing_;  // a failed load's header, held open with its text
};

}  // namespace screenkit
