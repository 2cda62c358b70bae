#pragma once
// A row of the change screens holding one text field with an icon at its left: the first,
// middle or last field of the form, or a hidden spacer between them.
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class PelxModifyCellDelegate : public virtual ui::Object {
public:
    virtual void modifyCellTextFiledShouldReturn(ui::TextField&) {}
    // nullopt: not answered (the change is taken).
    virtual std::optional<bool> modifyCellTextFieldShouldChangeCharactersInRangeReplacementString(ui::TextField&,
                                                                                                  ui::Range,
                                                                                                  const std::string&) {
        return std::nullopt;
    }
};

class PelxModifyCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    enum Type { First = 0, Middle = 1, Last = 2, Spacer = 3 };
    static constexpr long kFirstTag = 10;
    static constexpr long kMiddleTag = 20;
    static constexpr long kLastTag = 30;

    PelxModifyCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    int cellType() const { return cellType_; }
    void setCellType(int t) { cellType_ = t; }
    void setDelegate(PelxModifyCellDelegate* d) { delegate_.reset(d); }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const ui::ImagePtr& leftViewImage() const { return leftViewImage_; }
    void setLeftViewImage(ui::ImagePtr image) { leftViewImage_ = std::move(image); }

    void layoutSubviews() override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                                 const std::string& text) override;

private:
    int cellType_ = First;
    std::shared_ptr<ui::TextField> textField_;
    ui::ImagePtr leftViewImage_;
    ui::Weak<PelxModifyCellDelegate> delegate_;
};
