/*
 * Declares a table row view and the enums that choose its look. The style, fixed at construction,
 * decides whether there is a detail label and how it is set; the accessory settings decide how
 * much width the content view keeps. The plain setters for selection and highlight forward to
 * virtual animated forms, so a subclass has one method to override for each.
 */
#pragma once
// A table cell: a content view with the standard text label, detail label and image view
// (made on first use), accessory, selection style, backgrounds and a reuse identifier.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

// Default has no detail label; Value1 sets it grey at the right edge, Subtitle in small type under
// the title.
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
// The cell's own code tells None from the rest and treats Blue, Gray and Default alike.
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
// With no accessory view set, a value other than None reserves 33 points at the right.
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    TableViewCellStyle style() const { return style_; }

    // Custom subviews belong in here: it narrows to make room for the accessory, and selection and
    // highlight look for labels and image views in it.
    const ViewPtr& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel();
    // Null for the default style (as on the phone).
    std::shared_ptr<Label> detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t) { display::change(accessoryType_, t); }
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { display::change(selectionStyle_, s); }
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr v);
    const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr v) { display::change(selectedBackgroundView_, std::move(v)); }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets i) { display::change(separatorInset_, i); }
    int indentationLevel() const { return indentation_; }
    void setIndentationLevel(int l) { display::change(indentation_, l); }

    bool isSelected() const { return selected_; }
    void setSelected(bool s) { setSelectedAnimated(s, false); }
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { setHighlightedAnimated(h, false); }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);
    bool isEditing() const { return editing_; }
    void setEditing(bool e) { display::change(editing_, e); }

    // Called before a reused cell is handed out again.
    virtual void prepareForReuse() {}
    void awakeFromNib() override {}

    void setFrame(Rect frame) override;
    void layoutSubviews() override;
    std::string displayedText() const override;

private:
    std::string reuseIdentifier_;
    TableViewCellStyle style_;
    // Made in the constructor and not replaced afterwards, so it is non-null for the cell's life.
    ViewPtr contentView_;
    // Null until their accessors first make them; code inside the class must test before use.
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_, backgroundView_, selectedBackgroundView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    int indentation_ = 0;
    // selected_ and highlighted_ change independently; the look of the labels depends on both.
    bool selected_ = false, highlighted_ = false, editing_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace ui
