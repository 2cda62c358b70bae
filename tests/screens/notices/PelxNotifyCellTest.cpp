// The detail's cell: row heights by kind, what a result and a title row show, the check
// mark's report, and the older bar chart.
#include <gtest/gtest.h>

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/PelxNotifyCell.h"
#include "support/ui/UiDriver.h"

namespace {

// The expected heights are worked out with the same text measuring that the platform offers, so
// the tests do not depend on fixed font numbers.
double charWrapped(const std::string& text, double width) {
    return ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(15), {width, 10000},
                                                          ui::LineBreakMode::CharWrap)
        .height;
}

// The frame is set and the fields are filled before layoutSubviews, which is called by hand
// because no window lays this cell out. The checks read the result of that one pass, so a field
// changed afterwards would need another.
std::shared_ptr<PelxNotifyCell> laidOut(const std::function<void(PelxNotifyCell&)>& fill) {
    auto cell = std::make_shared<PelxNotifyCell>();
    cell->setFrame({0, 0, 320, 80});
    fill(*cell);
    cell->layoutSubviews();
    return cell;
}

// Long enough to wrap at each width measured below, so that a kind of fixed height shows that it
// ignores its text.
const std::string kLong = "为进一步提升餐饮服务质量，后勤服务中心开展本学期食堂满意度调查，请同学们如实选择。";

TEST(PelxNotifyCell, RowHeightsByKindAndText) {
    using P = PelxNotifyCell::Params;
    struct Case {
        int kind;
        P params;
        double height;
    };
    // Title, source and time rows have fixed heights, and a time row grows from 30 to 45 when its
    // end is not empty. Content, choice and result rows are measured at widths of 230, 260 and
    // 300, with 15, 10 and 36 added, and cut to a whole number. An unknown kind gets 40.
    const Case cases[] = {
        {PelxNotifyCell::kTitle, {{"top", kLong}}, 50},
        {PelxNotifyCell::kSource, {{"origin", kLong}}, 30},
        {PelxNotifyCell::kSpeaker, {}, 30},
        {PelxNotifyCell::kPlace, {}, 30},
        {PelxNotifyCell::kHost, {}, 30},
        {PelxNotifyCell::kTime, {{"startTime", "2026-03-02 08:00:00"}}, 30},
        {PelxNotifyCell::kTime, {{"startTime", "a"}, {"endTime", ""}}, 30},
        {PelxNotifyCell::kTime, {{"startTime", "a"}, {"endTime", "2026-03-02 10:00:00"}}, 45},
        {PelxNotifyCell::kContent, {{"info", kLong}}, std::trunc(charWrapped(kLong, 230) + 15)},
        // Options are measured as option 2, whatever their number.
        {PelxNotifyCell::kChoice, {{"selectItemTitle", kLong}}, std::trunc(charWrapped("2." + kLong, 260) + 10)},
        {PelxNotifyCell::kResult, {{"selectResultItemTitle", kLong}}, std::trunc(charWrapped("2." + kLong, 300) + 36)},
        {9, {}, 40},
        {-1, {}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PelxNotifyCell::GetCellHeightForTypeAndParams(c.kind, c.params), c.height);
    }
    // The measured kinds grow with their text.
    EXPECT_GT(cases[8].height, 15 + ui::TextMetrics::lineHeight(ui::Font::systemFont(15)));
}

// A full share is 200 wide: 3 of 4 votes give 75.0% and a bar of 150, and 1 of 3 gives 200 / 3.
// The colour follows the index and starts over after four, so indexes 0 and 4 share one.
TEST(PelxNotifyCell, ResultRowsShowShareCountAndBar) {
    struct Case {
        std::int64_t index, value, total;
        std::string text;
        double bar;
        const char* colour;
    };
    const Case cases[] = {
        {0, 3, 4, "75.0% (3人)", 150, "#A0E102"},
        {1, 1, 4, "25.0% (1人)", 50, "#47A5F4"},
        {3, 0, 1, "0.0% (0人)", 0, "#FA5817"},
        {4, 1, 3, "33.3% (1人)", 200.0 / 3, "#A0E102"},  // the colours cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto cell = laidOut([&](PelxNotifyCell& cell) {
            cell.cellType = PelxNotifyCell::kResult;
            cell.selectResultItemIndex = c.index;
            cell.selectResultItemTitle = "非常满意";
            cell.selectResultItemValue = c.value;
            cell.selectResultItemTotalVote = c.total;
        });
        // The index counts from 0 and the row shows it from 1.
        EXPECT_EQ(cell->label2()->text(), std::to_string(c.index + 1) + ".非常满意");
        EXPECT_EQ(cell->label3()->text(), c.text);
        EXPECT_FALSE(cell->voteItemView()->isHidden());
        EXPECT_DOUBLE_EQ(cell->voteItemView()->frame().width(), c.bar);
        EXPECT_EQ(cell->voteItemView()->backgroundColor(), hexStringToColor(c.colour));
        // The text follows the end of the bar at a distance of 5, so it moves with the share and
        // starts 5 from the bar's origin when the count is 0.
        EXPECT_DOUBLE_EQ(cell->label3()->frame().minX(), cell->voteItemView()->frame().maxX() + 5);
        EXPECT_TRUE(cell->checkButton()->isHidden());
    }
}

// Types 1 and 2 alone put the choice mode before the title; multif is true for types 0 and 4 and
// changes nothing there. The icon's number is the type plus one.
TEST(PelxNotifyCell, TitlesOfSurveysAndVotesNameTheirChoiceMode) {
    struct Case {
        int notifyType;
        bool multif;
        std::string text;
        const char* icon;
    };
    const Case cases[] = {
        {1, true, "(多选)食堂调查", "xinxizhongxin2.png"}, {1, false, "(单选)食堂调查", "xinxizhongxin2.png"},
        {2, true, "(多选)食堂调查", "xinxizhongxin3.png"}, {2, false, "(单选)食堂调查", "xinxizhongxin3.png"},
        {0, true, "食堂调查", "xinxizhongxin1.png"},       {3, false, "食堂调查", "xinxizhongxin4.png"},
        {4, true, "食堂调查", "xinxizhongxin5.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.notifyType));
        auto cell = laidOut([&](PelxNotifyCell& cell) {
            cell.cellType = PelxNotifyCell::kTitle;
            cell.notifyType = c.notifyType;
            cell.multif = c.multif;
            cell.title = "食堂调查";
        });
        EXPECT_EQ(cell->label1()->text(), c.text);
        ASSERT_TRUE(cell->imageView1()->image());
        EXPECT_EQ(cell->imageView1()->image()->name, c.icon);
        EXPECT_FALSE(cell->imageView2()->isHidden());
    }
}

TEST(PelxNotifyCell, ATimeRowShowsItsEndOnlyWhenThereIsOne) {
    for (const std::string end : {"", "2026-03-02 10:00:00"}) {
        auto cell = laidOut([&](PelxNotifyCell& cell) {
            cell.cellType = PelxNotifyCell::kTime;
            cell.startTime = "2026-03-02 08:00:00";
            cell.endTime = end;
        });
        EXPECT_EQ(cell->label1()->text(), "时间");
        EXPECT_EQ(cell->label2()->text(), "开始时间:2026-03-02 08:00:00");
        // An empty end hides the third label. Its text and place are checked only when there is an
        // end to show.
        EXPECT_EQ(cell->label3()->isHidden(), end.empty());
        if (!end.empty()) {
            EXPECT_EQ(cell->label3()->text(), "结束时间:" + end);
            EXPECT_DOUBLE_EQ(cell->label3()->frame().minY(), cell->label2()->frame().maxY() + 3);
        }
    }
}

// The cell passes on its index and its present state and leaves the mark as it was; changing it is
// up to whoever receives the report.
TEST(PelxNotifyCell, TheCheckMarkReportsWithoutChangingItself) {
    for (const bool checked : {false, true}) {
        // The block keeps a reference to this vector, which is declared before the cell and so
        // outlives it.
        std::vector<std::pair<std::int64_t, bool>> reports;
        auto cell = laidOut([&](PelxNotifyCell& cell) {
            cell.cellType = PelxNotifyCell::kChoice;
            cell.selectItemIndex = 2;
            cell.selectItemTitle = "一般";
            cell.checked = checked;
            cell.block = [&](std::int64_t i, bool shown) { reports.emplace_back(i, shown); };
        });
        EXPECT_EQ(cell->label2()->text(), "3.一般");
        EXPECT_EQ(cell->checkButton()->isSelected(), checked);
        EXPECT_DOUBLE_EQ(cell->checkButton()->center().x, 287);
        EXPECT_DOUBLE_EQ(cell->checkButton()->center().y, cell->label2()->center().y);
        cell->checkClicked(*cell->checkButton());
        ASSERT_EQ(reports.size(), 1u);
        // The index is reported from 0, although the row reads "3.", and the flag is the state
        // before the tap, not its opposite.
        EXPECT_EQ(reports[0], std::make_pair(std::int64_t{2}, checked));
        EXPECT_EQ(cell->checkButton()->isSelected(), checked);
    }
}

// A bar is 2 high plus 80 times its share of the largest count: for 2 and 4 that is 2 + 40 = 42
// and 2 + 80 = 82. The divisor does not fall below 1, so a lone 0.5 also gives 42, and all zeros
// give bars of 2.
TEST(ResultView, BarsScaleToTheLargestCount) {
    struct Case {
        std::vector<double> results;
        std::vector<double> heights;
    };
    const Case cases[] = {{{2, 4}, {42, 82}}, {{0, 0, 0}, {2, 2, 2}}, {{0.5}, {42}}};
    for (const Case& c : cases) {
        // Of the given frame only the origin is used; the size comes out as 31 for each result by
        // 100. The three zeros also show that there may be fewer names than results.
        ResultView chart(c.results, {"一", "二"}, {10, 20, 999, 999});
        EXPECT_EQ(chart.frame(), ui::Rect(10, 20, 31.0 * c.results.size(), 100));
        ASSERT_EQ(chart.bars().size(), c.heights.size());
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            EXPECT_DOUBLE_EQ(chart.bars()[i]->frame().height(), c.heights[i]) << i;
            EXPECT_DOUBLE_EQ(chart.bars()[i]->frame().maxY(), 82) << i;  // all stand on one line
        }
    }
}

}  // namespace
