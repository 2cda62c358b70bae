/*
 * Turns search bar events into a search session with a beginning, an end and a results table.
 * Editing or a text change starts the session, the text decides whether the table shows, and
 * cancel ends it. setActiveAnimated owns the active_ flag, and showResults places or removes the
 * table.
 */
#include "platform/ui/SearchDisplayController.h"

namespace ui {

SearchDisplayController::SearchDisplayController(const std::shared_ptr<SearchBar>& searchBar,
                                                 ViewController* contentsController)
    : searchBar_(searchBar), contents_(contentsController) {
    results_ = std::make_shared<TableView>();
    results_->setHidden(true);
    // Replaces whatever delegate the bar had, so a screen that wants bar events must get them
    // through this controller.
    searchBar_->setDelegate(this);
}

void SearchDisplayController::setActiveAnimated(bool active, bool) {
    // Makes repeated calls harmless. As active_ changes before the delegate is called, a delegate
    // that asks for the same state again returns here instead of recursing.
    if (active == active_) return;
    active_ = active;
    if (active) {
        if (auto d = delegate()) d->searchDisplayControllerWillBeginSearch(*this);
        searchBar_->setShowsCancelButton(true);
        return;
    }
    searchBar_->setText("");
    searchBar_->setShowsCancelButton(false);
    searchBar_->resignFirstResponder();
    showResults(false);
    if (auto d = delegate()) d->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::showResults(bool show) {
    if (!show) {
        results_->setHidden(true);
        results_->removeFromSuperview();
        return;
    }
    auto contents = contents_.lock();
    if (!contents || !contents->isViewLoaded()) return;
    const ViewPtr& list = contents->view();
    auto holder = list->superview();
    if (!holder) return;
    // Over the list, below the bar.
    const Rect f = list->frame();
    // With a list at (0, 0, 320, 416) and a bar 44 high, the table gets (0, 44, 320, 372). The max
    // keeps the height at 0 when the list is shorter than the bar.
    const double bar = searchBar_->frame().height();
    results_->setFrame({f.x(), f.y() + bar, f.width(), std::max(0.0, f.height() - bar)});
    if (results_->superview() != holder) holder->insertSubviewAboveSubview(results_, list);
    // Told while the table is placed but still hidden, so the delegate can adjust it before it is
    // seen.
    if (auto d = delegate()) d->searchDisplayControllerWillShowSearchResultsTableView(*this, *results_);
    results_->setHidden(false);
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar&) { setActiveAnimated(true); }

void SearchDisplayController::searchBarTextDidChange(SearchBar&, const std::string& text) {
    if (!active_) setActiveAnimated(true);
    auto d = delegate();
    // Without a delegate the results reload. The delegate is asked even for empty text, though
    // that answer goes unused because the table is then hidden.
    const bool reload = !d || d->searchDisplayControllerShouldReloadTableForSearchString(*this, text);
    if (text.empty()) {
        showResults(false);
        return;
    }
    if (results_->isHidden()) showResults(true);
    if (reload) results_->reloadData();
}

void SearchDisplayController::searchBarCancelButtonClicked(SearchBar&) { setActiveAnimated(false); }

// Gives up focus but leaves the session active, so the results stay up.
void SearchDisplayController::searchBarSearchButtonClicked(SearchBar&) { searchBar_->resignFirstResponder(); }

}  // namespace ui
