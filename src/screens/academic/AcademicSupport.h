#pragma once
// What the academic screens share: texts filled into the school's formats, the
// application's network flags, the push every screen opens the next with, the reading of
// the services' JSON answers, loads that call the school off the main thread, and the
// pull-to-refresh header of their lists.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/widgets/ZEBRefreshTableHeaderView.h"
#include "facade/FormatText.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "soap/evaluation/documents/ResultDocument.h"

namespace academic {

// The "%@" places of a format, filled in order.
inline std::string fill(std::string format, std::initializer_list<std::string_view> values) {
    return facade_detail::fillFormat(std::move(format), values);
}
// The text of a value the school may leave out: "" for missing.
inline const std::string& shown(const std::optional<std::string>& value) {
    static const std::string empty;
    return value ? *value : empty;
}

// The application delegate's flags: the network is reachable; the chat session is up.
bool online();
bool chatConnected();
void showNetworkIndicator(bool shown);

double screenWidth();
double screenHeight();
// The height of a list under the status, navigation and tab bars of the phone's screen.
double listHeight();

// A list filling the width of the screen's view above the tab bar, on the theme's ground,
// without separator lines, answering to the screen; added to the view.
std::shared_ptr<ui::TableView> addList(ui::ViewController& screen, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate);

// Pushes the screen onto the navigation stack of `from`, titled, with the tab bar hidden.
void push(ui::ViewController& from, const ui::ViewControllerPtr& screen, const std::string& title);

// Shows a one-button alert whose button does something; the alert is its own delegate.
std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed = {});

// What a JSON answer of the evaluation, registration or deferral services turned out to be.
struct Answer {
    enum class Kind {
        None,       // no text, or an empty one
        NotObject,  // not a JSON object with at least one member
        NoHeader,   // no "resHea" object with at least one member
        Refused,    // "ErrorCode" other than "SUCCESS"
        Succeeded,
    };
    Kind kind = Kind::None;
    std::optional<ResultDocument> document;  // for Refused and Succeeded

    static Answer read(const std::optional<std::string>& text);
    bool succeeded() const { return kind == Kind::Succeeded; }
    bool hasHeader() const { return kind == Kind::Refused || kind == Kind::Succeeded; }
    std::string errorMsg() const { return document ? document->errorMsg().value_or("") : ""; }
    std::string str() const { return document ? document->str().value_or("") : ""; }
};

// Runs `call` on a global queue with the network indicator on, then `apply(screen, result)`
// on the main thread while the screen lives. `call` must not touch the screen: it gets
// what it needs captured on the main thread before.
template <class Screen, class Call, class Apply>
void loadInBackground(Screen& screen, Call call, Apply apply) {
    showNetworkIndicator(true);
    ui::Weak<Screen> self(&screen);
    fnd::globalQueue().async([self, call = std::move(call), apply = std::move(apply)]() mutable {
        auto result = call();
        fnd::mainQueue().async([self, apply = std::move(apply), result = std::move(result)]() mutable {
            showNetworkIndicator(false);
            if (auto s = self.lock()) apply(*s, std::move(result));
        });
    });
}

// The pull-to-refresh header of a list: it sits above the table's rows, answers "loading"
// from a pull until the screen says the load has ended, and on a pull starts the screen's
// load 0.1 s later, or offline shows the no-network banner and closes 1.2 s later.
class PullToRefresh : public ZEBRefreshTableHeaderDelegate {
public:
    static constexpr double kLoadDelay = 0.1;
    static constexpr double kOfflineEnd = 1.2;

    // How the screen hands its scrolling on: the header's own way, or (the evaluation
    // screens) a pull that starts the refresh while the finger is still down.
    enum class Trigger { OnRelease, WhilePulling };

    PullToRefresh(ui::ViewController& owner, Trigger trigger, std::function<void()> load);

    // Makes the header above the table's rows and shows its last update.
    void attachTo(const std::shared_ptr<ui::TableView>& table);
    // A load the screen starts itself: the header shows it.
    void beginLoading();
    // The first load of a screen that appears: online the header shows it and it starts;
    // offline the no-network banner says why nothing comes (or nothing happens).
    void loadIfOnline(bool bannerOffline);
    // The load has ended: the flag clears and the header closes.
    void finish();
    bool isRefreshing() const { return refreshing_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& header() const { return header_; }

    // The table's scroll callbacks.
    void scrolled(ui::ScrollView& sv);
    void endedDragging(ui::ScrollView& sv);

    void zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView&) override;
    bool zebRefreshTableHeaderDataSourceIsLoading(ZEBRefreshTableHeaderView&) override { return refreshing_; }
    std::optional<fnd::WallTime> zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) override;

private:
    ui::Weak<ui::ViewController> owner_;
    Trigger trigger_;
    std::function<void()> load_;
    std::weak_ptr<ui::TableView> table_;
    std::shared_ptr<ZEBRefreshTableHeaderView> header_;
    bool refreshing_ = false;
    fnd::TimerToken timer_;
};

}  // namespace academic
