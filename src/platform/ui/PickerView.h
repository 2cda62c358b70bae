#pragma once
// A spinning wheel of rows in one or more columns (components), asked of a data source for
// its counts and of a delegate for row titles; a user's turn selects a row and tells the
// delegate.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource : public virtual Object {
public:
    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate : public virtual Object {
public:
    virtual std::optional<std::string> pickerViewTitleForRowForComponent(PickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    virtual void pickerViewDidSelectRowInComponent(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
public:
    // A row of the wheel; the selected one stands in a band across the middle.
    static constexpr double kRowHeight = 36;

    PickerView();
    explicit PickerView(Rect frame);

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(PickerViewDataSource* d) { dataSource_.reset(d); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(PickerViewDelegate* d) { delegate_.reset(d); }
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool s) { display::change(showsIndicator_, s); }

    // Asks the data source again; a selection beyond the new row count moves to the last row.
    void reloadAllComponents();
    int numberOfComponents() const { return static_cast<int>(selected_.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 when the component has no rows.
    int selectedRowInComponent(int component) const;
    // From code: the delegate is not told.
    void selectRowInComponentAnimated(int row, int component, bool animated);
    // The title the delegate gives a row ("" without one).
    std::string titleForRowForComponent(int row, int component);

    // The user turns a column to a row (clamped to its rows); the delegate is told.
    void userPickRow(int row, int component = 0);

    // The rows at rest under the selection band, column by column.
    std::string displayedText() const override;

private:
    Weak<PickerViewDataSource> dataSource_;
    Weak<PickerViewDelegate> delegate_;
    std::vector<int> rows_, selected_;
    bool showsIndicator_ = false;
};

}  // namespace ui
