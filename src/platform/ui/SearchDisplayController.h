#pragma once
// A search over a list screen: while the search bar edits, a results table of its own lies
// over the screen's list below the bar; every change of the search text asks the delegate
// whether to reload the results; the bar's cancel button ends the search. The results
// table has the screen's data source and delegate, which tell the two tables apart.
#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SearchDisplayController;

// The index title that stands for the search symbol (a magnifying glass).
inline constexpr const char* kTableViewIndexSearch = "{search}";

class SearchDisplayDelegate : public virtual Object {
public:
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
    // Whether the results are to be reloaded for the new text.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&, const std::string&) {
        return true;
    }
};

class SearchDisplayController : public SearchBarDelegate {
public:
    // Becomes the bar's delegate.
    SearchDisplayController(const std::shared_ptr<SearchBar>& searchBar, ViewController* contentsController);

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return results_; }
    std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(SearchDisplayDelegate* d) { delegate_.reset(d); }
    void setSearchResultsDataSource(TableViewDataSource* ds) { results_->setDataSource(ds); }
    void setSearchResultsDelegate(TableViewDelegate* d) { results_->setDelegate(d); }

    bool isActive() const { return active_; }
    void setActiveAnimated(bool active, bool animated = false);

    void searchBarTextDidBeginEditing(SearchBar&) override;
    void searchBarTextDidChange(SearchBar&, const std::string& text) override;
    void searchBarCancelButtonClicked(SearchBar&) override;
    void searchBarSearchButtonClicked(SearchBar&) override;

private:
    void showResults(bool show);

    std::shared_ptr<SearchBar> searchBar_;
    Weak<ViewController> contents_;
    std::shared_ptr<TableView> results_;
    Weak<SearchDisplayDelegate> delegate_;
    bool active_ = false;
};

}  // namespace ui
