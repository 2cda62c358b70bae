#pragma once
// A row of a detail screen (a course, a roll call, a lecture): a small picture, a title and
// a content that takes as many lines as it needs, measured in the rows' font. What it shows
// is set in its three texts and applied at layout.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class DetailRowCell : public ui::TableViewCell {
public:
    static constexpr double kFontSize = 18;
    static constexpr double kContentLeft = 120;
    static constexpr double kContentInset = 125;  // the content's width is the cell's less this

    explicit DetailRowCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                           std::string reuseIdentifier = {});

    std::string cellImageStr, titleStr;
    std::optional<std::string> contentStr;

    const std::shared_ptr<ui::ImageView>& cellImageView() const { return cellImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }

    // The height of a content laid out at a width, in the rows' font (whatever the content
    // label's own size).
    static double contentHeight(const std::string& text, double width);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> cellImageView_;
    std::shared_ptr<ui::Label> titleLabel_, contentLabel_;
};
