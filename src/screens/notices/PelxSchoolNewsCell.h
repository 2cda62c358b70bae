#pragma once
// One row of the news list: the top news (a large picture with the title over its lower
// edge) or a list row (title, summary, time, kind and an optional thumbnail). Pictures are
// downloaded unless automatic loading is off on a cellular connection; then only pictures
// already in the disk cache show.
#include <memory>
#include <optional>
#include <string>

#include "platform/image/ImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "store/records/PelxSchoolNewsModel.h"

class PelxSchoolNewsCell : public ui::TableViewCell {
public:
    static constexpr const char* kTopPlaceholder = "defaultnews.png";
    static constexpr const char* kRowPlaceholder = "defaultnewssmall.png";

    explicit PelxSchoolNewsCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = "Cell");

    bool isTopNews() const { return isTopNews_; }
    void setIsTopNews(bool top);
    const PelxSchoolNewsModel& schoolNewsModel() const { return model_; }
    void setSchoolNewsModel(PelxSchoolNewsModel model);

    // The publication time as it fits a label of the width whole: the whole text, else its
    // date (the part before the time), else the date without its year; a text without such
    // a date is given back whole, for the label to cut.
    static std::string timeText(const std::string& published, const ui::Font& font, double width);

    // Loads a picture into the view by the picture policy (the settings' automatic loading,
    // the connection); an empty or unusable address leaves the placeholder.
    // `done` hears how the load ended.
    static void loadPicture(ui::ImageView& view, const std::string& address, const char* placeholder,
                            net::ImageCompletion done = {});

    void layoutSubviews() override;
    void setSelectedAnimated(bool selected, bool animated) override;

    const std::shared_ptr<ui::ImageView>& newsImage() const { return newsImage_; }
    const std::shared_ptr<ui::Label>& newsTitleLabel() const { return newsTitleLabel_; }
    const std::shared_ptr<ui::Label>& newsContentLabel() const { return newsContentLabel_; }
    const std::shared_ptr<ui::Label>& newsTimeLabel() const { return newsTimeLabel_; }
    const std::shared_ptr<ui::Label>& newsKindLabel() const { return newsKindLabel_; }
    const std::shared_ptr<ui::ImageView>& newsTimeImage() const { return newsTimeImage_; }

private:
    bool isTopNews_ = false;
    PelxSchoolNewsModel model_;
    std::string shownPicture_;  // the address last loaded, so layouts do not load again
    std::shared_ptr<ui::ImageView> newsImage_, newsTimeImage_, separator_;
    std::shared_ptr<ui::Label> newsTitleLabel_, newsContentLabel_, newsTimeLabel_, newsKindLabel_;
};
