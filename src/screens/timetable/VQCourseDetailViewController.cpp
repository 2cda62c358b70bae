/*
 * Builds one course's detail as a three-row table under a header with the chat buttons.
 * viewDidLoad creates the table, joins the arrangement text from the course record, then has
 * buildHeader install the header and detailRows describe the rows before the reload. Those helpers
 * use the table and the arrangement text set earlier in that sequence, so the order matters. The
 * chat actions the buttons run are inherited.
 */
#include "screens/timetable/VQCourseDetailViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kBeginFormat = "开始时间:";
constexpr const char* kRoomFormat = "教室:";
constexpr const char* kWeeksFormat = "课程周次:";

struct DetailRow {
    const char* icon;
    const char* title;
};
// The order is a contract with detailRows, which pairs these entries by index with its own list of
// contents and treats the last one as the arrangement.
constexpr DetailRow kRows[] = {
    {"kechengxiangqing2.png", "课程："},
    {"kechengxiangqing3.png", "教师："},
    {"kechengxiangqing4.png", "安排："},
};

}  // namespace

// ---- the screen

void VQCourseDetailViewController::viewDidLoad() {
    CourseScreen::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double W = screen.width(), H = screen.height();
    setTitle(dataSourse_.name.value_or(""));

    contentView_ = std::make_shared<ui::View>(ui::Rect{0, 0, W, H - 64});
    contentView_->setBackgroundColor(pelxThemeGrayBackgroundColor());
    view()->addSubview(contentView_);

    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 5, W, H - 64 - 5}, ui::TableViewStyle::Plain);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setTableFooterView(std::make_shared<ui::View>());  // no separators below the last row
    contentView_->addSubview(tableView_);

    // The arrangement: the lines of the times, room and weeks it has.
    anPaiContentStr_.clear();
    // An absent or empty text adds nothing, so the double dereference only reads a value that is
    // set. A begin time and weeks without a room give two lines, each ending in a newline.
    for (const auto& [text, label] :
         {std::pair{&dataSourse_.begins, kBeginFormat}, std::pair{&dataSourse_.classroom, kRoomFormat},
          std::pair{&dataSourse_.weeks, kWeeksFormat}})
        if (!text->value_or("").empty()) anPaiContentStr_ += label + **text + "\n";

    buildHeader(W);
    setRows(detailRows());
    tableView_->reloadData();
}

void VQCourseDetailViewController::buildHeader(double width) {
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::clear());
    auto white = std::make_shared<ui::View>(ui::Rect{0, 10, width, kHeaderHeight - 20});
    white->setBackgroundColor(ui::Color::white());
    header->addSubview(white);

    const auto button = [&](double y, const char* title, void (VQCourseDetailViewController::*action)()) {
        auto b = entryButton({10, y, white->frame().width() - 20, 45}, title);
        // The action is captured by value because the handler outlives this call.
        b->addTarget(
            this, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEventTouchUpInside);
        white->addSubview(b);
        return b;
    };
    groupButton_ = button(10, kGroupButtonTitle, &VQCourseDetailViewController::chatWithGroup);
    teacherButton_ = button(75, kTeacherButtonTitle, &VQCourseDetailViewController::chatWithTeacher);

    // Without a teacher to ask (no name, or no user id to reach), only the group is offered.
    if (dataSourse_.teacher.value_or("").empty() || teacherId() <= 0) {
        teacherButton_->setHidden(true);
        // The remaining button ends at 10 + 45 = 55 in a white panel of 85 - 20 = 65, the same
        // margin of 10 that the full header leaves (120 of 130).
        header->setFrame({0, 0, width, kShortHeaderHeight});
        white->setFrame({0, 10, width, kShortHeaderHeight - 20});
    }
    tableView_->setTableHeaderView(header);
}

std::vector<ui::Row> VQCourseDetailViewController::detailRows() {
    const std::string contents[] = {dataSourse_.name.value_or(""), dataSourse_.teacher.value_or(""), anPaiContentStr_};
    std::vector<ui::Row> rows;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        ui::Row row;
        row.kind = ui::reusedCell<VQCourseDetailCell>("Cell" + std::to_string(i), ui::TableViewCellStyle::Value1);
        row.height = kRowHeight;
        // The content is copied in, so a later change of the arrangement text needs the rows built
        // again.
        row.configure = ui::cellAs<VQCourseDetailCell>(
            [detail = kRows[i], content = contents[i]](VQCourseDetailCell& c) {
                c.cellImageStr = detail.icon;
                c.titleStr = detail.title;
                c.contentStr = content;
                c.setNeedsLayout();
            });
        rows.push_back(std::move(row));
    }
    // Only the arrangement can run to several lines, so its fixed height gives way to a measuring
    // callback.
    rows.back().height = [this] { return arrangementRowHeight(); };
    return rows;
}

double VQCourseDetailViewController::arrangementRowHeight() {
    const double height = VQCourseDetailCell::contentHeight(
        anPaiContentStr_, view()->bounds().width() - VQCourseDetailCell::kContentInset);
    // The branches meet at the threshold: a text of 40 gives 60 and one of 41 gives 61.
    return height > 40 ? height + 20 : kRowHeight;
}
