#pragma once
// The page state of a list that comes a page at a time, beside its footer (LoadMoreFooter):
// the page to ask for next, one page on its way at a time, a page that a newer first page
// overtook dropped, every page asked for in the background while the screen lives, and the
// footer saying what became of the last one. Its rules:
// - an answered page moves the page on when it brought rows, and the list ends only where
//   the page says no more can come (Page::more), never on a failure;
// - a failed page keeps the rows shown and the page, and the footer says kPageFailedTitle
//   (also after the end); the next tap asks again for what failed: the same next page, or
//   the first page as the failed refresh asked for it;
// - a list that shows rows of its own while its refresh fails (the news, from the store)
//   leaves a failed first page to its pull (FirstRetry::ByPull): the footer keeps saying
//   what became of the last next page, and its tap goes on with the next one;
// - a first page (a refresh) always asks, and drops whatever was on its way; a next page is
//   asked only while nothing is on its way and the list has not ended.
//
//     pager_.make(*this, [](Screen& s, screenkit::PageAsk ask, const Reply<Page<Row>>& page) { ... });
//     pager_.refresh([facade](int page) { return facade->someList(page); });
//     pager_.next([facade](int page) { return facade->someList(page); });  // the footer's tap
#include <functional>
#include <utility>

#include "app/LoadMoreFooter.h"
#include "app/ScreenKit.h"
#include "facade/Page.h"
#include "facade/Reply.h"
#include "platform/ui/Object.h"

namespace screenkit {

enum class PageAsk { First, Next };

// Who asks again for a first page that failed: the footer's next tap, or only a pull (the
// screen says the failure where the pull is).
enum class FirstRetry { ByFooter, ByPull };

template <class Row>
class Pager {
public:
    using Answer = Reply<Page<Row>>;

    explicit Pager(LoadMoreFooter& footer, FirstRetry firstRetry = FirstRetry::ByFooter)
        : footer_(footer), firstRetry_(firstRetry) {}
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // Binds the pager to its screen. `show(screen, ask, page)` runs on the main thread, while
    // the screen lives, for every page that nothing overtook, once the page and the footer
    // have moved on: the screen shows an answered page's rows (in place of its rows for a
    // first page, after them for the next) and tells a failure in its own words.
    template <class Screen, class Show>
    void make(Screen& screen, Show show) {
        owner_ = ui::Weak<ui::Object>(static_cast<ui::Object*>(&screen));
        show_ = bound(screen, [show = std::move(show)](Screen& s, PageAsk ask, const Answer& page) mutable {
            show(s, ask, page);
        });
    }

    // Asks for page 1; whatever is on its way is dropped when it comes. `fetch(page)` runs on
    // a global queue with what it captured on the main thread, never the screen.
    template <class Fetch>
    void refresh(Fetch fetch) {
        drop();
        refreshing_ = true;
        first_ = fetch;
        ask(PageAsk::First, 1, std::move(fetch));
    }

    // The footer's ask: after a failed first page, that first page again (as its refresh
    // asked for it, shown as a first page; not where only a pull asks it again); else the
    // next page, unless the list has ended or a page is on its way. The footer says one is
    // coming. True when it asked.
    template <class Fetch>
    bool next(Fetch fetch) {
        if (busy()) return false;
        if (firstFailed_ && first_) {
            refresh(first_);
            footer_.showLoading();
            return true;
        }
        if (ended_) return false;
        loading_ = true;
        footer_.showLoading();
        ask(PageAsk::Next, page_, std::move(fetch));
        return true;
    }

    // A first page that came another way (on the main thread: a deletion answers one) is
    // taken as a refresh's, and shown.
    void tookFirst(const Answer& page) {
        drop();
        first_ = nullptr;  // nothing the footer could ask again
        took(PageAsk::First, 1, page);
    }
    // The rows shown came another way (the store): the list goes on with page `next`.
    void restart(int next) {
        drop();
        page_ = next;
        ended_ = firstFailed_ = false;
        footer_.showMore();
    }
    // Whatever is on its way is dropped when it comes (a first page is coming another way).
    void drop() {
        ++generation_;
        // The footer says again what became of the last page.
        if (loading_) footer_.showMore();
        else if (refreshing_ && firstFailed_) footer_.say(PageOutcome::Failed);
        loading_ = refreshing_ = false;
    }

    int page() const { return page_; }
    bool ended() const { return ended_; }
    bool refreshing() const { return refreshing_; }  // a first page is on its way
    bool loading() const { return loading_; }        // a next page is on its way
    bool busy() const { return refreshing_ || loading_; }
    // The last first page failed and the footer asks for it again: nothing is known of the
    // list yet.
    bool firstFailed() const { return firstFailed_; }

private:
    template <class Fetch>
    void ask(PageAsk kind, int page, Fetch fetch) {
        const unsigned generation = generation_;
        showNetworkIndicator(true);
        inBackground([fetch = std::move(fetch), page]() mutable -> Answer { return fetch(page); },
                     [this, owner = owner_, kind, page, generation](Answer answer) {
                         showNetworkIndicator(false);
                         // The pager goes with its screen: nothing of it is touched after.
                         const auto alive = owner.lock();
                         if (!alive || generation != generation_) return;
                         took(kind, page, answer);
                     });
    }

    void took(PageAsk kind, int page, const Answer& answer) {
        (kind == PageAsk::First ? refreshing_ : loading_) = false;
        if (answer) {
            if (!answer->rows.empty()) page_ = page + 1;
            else if (kind == PageAsk::First) page_ = 1;
            ended_ = !answer->more;
        }
        const bool pullRetries = kind == PageAsk::First && firstRetry_ == FirstRetry::ByPull;
        if (kind == PageAsk::First) firstFailed_ = !answer && !pullRetries;
        // A failed first page that only a pull asks again leaves the footer as it was: the
        // rows shown and whether they ended have not changed.
        if (answer || !pullRetries)
            footer_.say(!answer ? PageOutcome::Failed : ended_ ? PageOutcome::Ended : PageOutcome::Added);
        if (show_) show_(kind, answer);
    }

    LoadMoreFooter& footer_;
    FirstRetry firstRetry_;
    ui::Weak<ui::Object> owner_;
    std::function<void(PageAsk, const Answer&)> show_;
    std::function<Answer(int)> first_;  // how the last refresh asked for page 1
    int page_ = 1;
    bool ended_ = false, refreshing_ = false, loading_ = false;
    bool firstFailed_ = false;  // the last first page failed: the footer asks for it again
    unsigned generation_ = 0;
};

}  // namespace screenkit
