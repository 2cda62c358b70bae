#pragma once
// The one cell of the notification detail: the row kind picks which of its subviews show
// (the title with the kind's icon, a labelled line, an answer option with its check mark,
// or an option's result bar with its share), and the class measures each kind's height
// before any cell exists. ResultView is the older screens' small bar chart of counts.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class PelxNotifyCell : public ui::TableViewCell {
public:
    // Row kinds (cellType).
    enum Kind : int {
        kTitle = 0,
        kSource = 1,
        kTime = 2,
        kContent = 3,
        kChoice = 4,
        kResult = 5,
        kSpeaker = 6,
        kPlace = 7,
        kHost = 8,
    };
    static constexpr const char* kIdentifier = "PelxNotifyCell";
    static constexpr const char* kSingleFormat = "(单选)";
    static constexpr const char* kMultipleFormat = "(多选)";

    // The mark of a choice row was tapped: (option index, whether the mark showed before).
    using Block = std::function<void(std::int64_t index, bool shown)>;
    using Params = std::map<std::string, std::string>;

    explicit PelxNotifyCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = kIdentifier);

    // Set by the screen for each row; the cell lays itself out from them.
    int cellType = kTitle;
    int notifyType = 0;
    std::string title;
    bool multif = false;
    std::string origin;
    std::string startTime, endTime;
    std::string info;
    std::string speaker;
    std::string location;
    std::string host;
    std::int64_t selectItemIndex = 0;
    std::string selectItemTitle;
    bool checked = false;
    Block block;
    std::int64_t selectResultItemIndex = 0;
    std::string selectResultItemTitle;
    std::int64_t selectResultItemValue = 0;
    std::int64_t selectResultItemTotalVote = 1;

    void layoutSubviews() override;
    void checkClicked(ui::Button& button);
    // The bar colour of a result row, by option index (the four colours cycle).
    static ui::Color getColorByIndex(std::int64_t index);
    // The row height of a kind, from the texts that decide it, cut to whole points.
    static double GetCellHeightForTypeAndParams(int type, const Params& params);
    // The texts a result row shows beside its bar: "75.0% (3人)".
    static std::string resultText(std::int64_t value, std::int64_t total);

    const std::shared_ptr<ui::Label>& label1() const { return label1_; }
    const std::shared_ptr<ui::Label>& label2() const { return label2_; }
    const std::shared_ptr<ui::Label>& label3() const { return label3_; }
    const std::shared_ptr<ui::ImageView>& imageView1() const { return imageView1_; }
    const std::shared_ptr<ui::ImageView>& imageView2() const { return imageView2_; }
    const std::shared_ptr<ui::Button>& checkButton() const { return checkButton_; }
    const std::shared_ptr<ui::View>& voteItemView() const { return voteItemView_; }

private:
    void layOutLabelled(const char* icon, const char* caption, const std::string& value);

    std::shared_ptr<ui::Label> label1_, label2_, label3_;
    std::shared_ptr<ui::ImageView> imageView1_, imageView2_;
    std::shared_ptr<ui::Button> checkButton_;
    std::shared_ptr<ui::View> voteItemView_;
};

// A vertical bar chart of counts with the option names stacked under it.
class ResultView : public ui::View {
public:
    explicit ResultView(ui::Rect frame);
    // The frame's size is not used: 31 points a result wide, 100 high.
    ResultView(const std::vector<double>& results, const std::vector<std::string>& options, ui::Rect frame);

    const std::vector<std::shared_ptr<ui::View>>& bars() const { return bars_; }

private:
    std::vector<std::shared_ptr<ui::View>> bars_;
};
