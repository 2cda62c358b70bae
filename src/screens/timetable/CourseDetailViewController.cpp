/*
 * Shows one course in labels at fixed positions and, on request, its chapters in a panel.
 * viewDidLoad builds the whole screen from the course held by the base class. The progress button
 * runs detailBtnClicked, which fetches the chapters into detailLessonArray_ and hands over to
 * showPanel; that turns them into table rows and puts the panel on the key window. detailRemove
 * takes it down again, and is called from the OK button, when the screen disappears and before a
 * new panel is built.
 */
#include "screens/timetable/CourseDetailViewController.h"

#include "app/ScreenKit.h"
#include "common/TextAdditions.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace {

// The storyboard's layout: the avatar with the course and teacher beside it, the
// arrangement's lines under them, then the three buttons.
constexpr ui::Rect kAvatarFrame{20, 20, 60, 60};
constexpr double kTextLeft = 95, kLineLeft = 20, kLineWidth = 280;
constexpr double kButtonTop = 190, kButtonPitch = 55;
constexpr double kPanelWidth = 280, kPanelHeight = 400, kPanelTableHeight = 350;

std::string orEmpty(const NewsText& text) { return text.value_or(""); }

}  // namespace

std::shared_ptr<ui::Label> CourseDetailViewController::label(ui::Rect frame, double fontSize) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(pelxTextCenterColor());
    l->setBackgroundColor(ui::Color::clear());
    view()->addSubview(l);
    return l;
}

// The member pointer is bound to this screen in a lambda, so one helper serves all three buttons.
std::shared_ptr<ui::Button> CourseDetailViewController::button(double y, const char* title,
                                                               void (CourseDetailViewController::*action)()) {
    auto b = entryButton({kLineLeft, y, kLineWidth, 45}, title);
    b->addTarget(
        this, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(b);
    return b;
}

void CourseDetailViewController::viewDidLoad() {
    CourseScreen::viewDidLoad();
    const auto& d = dataSourse_;
    setTitle(orEmpty(d.name));
    view()->setBackgroundColor(ui::Color::white());
    // Chapters are fetched when the progress button is tapped, so a freshly loaded view starts
    // with none.
    detailLessonArray_.clear();

    teacherHeadImage_ = std::make_shared<ui::ImageView>(kAvatarFrame);
    teacherHeadImage_->layer().cornerRadius = 4;
    teacherHeadImage_->setClipsToBounds(true);
    view()->addSubview(teacherHeadImage_);
    const auto placeholder = ui::Image::named(kPlaceholder);
    const std::string url = teacherHeadImageURL();
    // Without an address the placeholder is the final picture and nothing is requested.
    if (url.empty()) teacherHeadImage_->setImage(placeholder);
    else net::setImageWithURL(*teacherHeadImage_, url, placeholder);

    // Missing and null values show as nothing.
    c_Lesson_ = label({kTextLeft, 22, 205, 24}, 18);
    c_Lesson_->setFont(ui::Font::boldSystemFont(18));
    c_Lesson_->setTextColor(pelxTextHighColor());
    c_Lesson_->setText(orEmpty(d.name));
    c_Teacher_ = label({kTextLeft, 52, 205, 20}, 15);
    c_Teacher_->setText(orEmpty(d.teacher));
    auto rule = std::make_shared<ui::View>(ui::Rect{kLineLeft, 92, kLineWidth, 0.5});
    rule->setBackgroundColor(pelxLowGrayColor());
    view()->addSubview(rule);
    c_BeginTime_ = label({kLineLeft, 102, kLineWidth, 20}, 15);
    c_BeginTime_->setText("开始时间:" + orEmpty(d.begins));
    c_Room_ = label({kLineLeft, 126, kLineWidth, 20}, 15);
    c_Room_->setText("教室:" + orEmpty(d.classroom));
    c_Week_ = label({kLineLeft, 150, kLineWidth, 20}, 15);
    c_Week_->setText("课程周次:" + orEmpty(d.weeks));
    c_GroupID_ = label({kLineLeft, 174, kLineWidth, 20}, 15);
    c_GroupID_->setText("群组ID:" + orEmpty(d.groupId));
    // The group's id and name share one frame at y 174. Both are filled but hidden, so they would
    // overlap if they were shown together.
    c_GroupID_->setHidden(true);
    c_GroupName_ = label({kLineLeft, 174, kLineWidth, 20}, 15);
    c_GroupName_->setText("群组名称:" + orEmpty(d.groupName));
    c_GroupName_->sizeToFit();
    c_GroupName_->setHidden(true);

    // The buttons start at y 190, 245 and 300; at 45 high each leaves a gap of 10 to the next.
    button(kButtonTop, kGroupButtonTitle, &CourseDetailViewController::chatWithStr);
    button(kButtonTop + kButtonPitch, kTeacherButtonTitle, &CourseDetailViewController::askTeacher);
    button(kButtonTop + 2 * kButtonPitch, kPanelTitle, &CourseDetailViewController::detailBtnClicked);
    // The teacher's name at the end of the ask button.
    teacherName_ = label({kLineLeft + 125, kButtonTop + kButtonPitch + 12, 120, 21}, 15);
    teacherName_->setTextAlignment(ui::TextAlignment::Right);
    teacherName_->setTextColor(pelxTextLowColor());
    teacherName_->setText(orEmpty(d.teacher));
}

std::string CourseDetailViewController::teacherHeadImageURL() const {
    const std::int64_t id = teacherId();
    const std::string base = serviceHelper ? serviceHelper->bname().value_or("") : std::string();
    // Both a positive teacher id and a base address are needed, otherwise the caller falls back to
    // the placeholder. The base is joined as it stands, so it must bring its own closing slash: id
    // 42 gives the base followed by "head/42.jpg".
    if (id <= 0 || base.empty()) return {};
    return base + "head/" + URLEncodedString(std::to_string(id)) + ".jpg";
}

void CourseDetailViewController::viewWillDisappear(bool animated) {
    CourseScreen::viewWillDisappear(animated);
    // The panel hangs on the window, not on this screen's view, so it would stay over the next
    // screen if it were not removed here.
    detailRemove();
}

// Adds only the parts that have text; a non-empty orEmpty also proves that the optional holds a
// value before it is dereferenced. A chapter with number "3", no content and end "10" gives "第3章",
// a line break and "结束时间：10".
std::string CourseDetailViewController::progressText(const CourseChapter& chapter) {
    std::string text;
    if (!orEmpty(chapter.number).empty()) text += "第" + *chapter.number + "章\n";
    if (!orEmpty(chapter.content).empty()) text += *chapter.content + "\n";
    if (!orEmpty(chapter.ends).empty()) text += "结束时间：" + *chapter.ends;
    return text;
}

// Because all three lines are counted, a chapter lacking some of them gets a row taller than its
// text. The measuring font is 17 points while the cell draws at 16, and 10 is added to the result;
// the 100000 only keeps the height from being a limit.
double CourseDetailViewController::progressRowHeight(const CourseChapter& chapter) {
    // Measured on all three lines, whichever of them the chapter shows.
    const std::string text = "第" + orEmpty(chapter.number) + "章\n" + orEmpty(chapter.content) +
                             "\n结束时间:" + orEmpty(chapter.ends);
    return ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(17), {kPanelWidth, 100000},
                                                          ui::LineBreakMode::CharWrap)
               .height +
           10;
}

void CourseDetailViewController::detailBtnClicked() {
    const auto rows = screenkit::underOverlay(*this, kProgressLabel, [&] {
        return serviceHelper->news().getLessonProgressListOfKcid(orEmpty(dataSourse_.courseId));
    });
    // A failed call becomes an empty list, so failure and a course without chapters end in the
    // same alert.
    detailLessonArray_ = rows.valueOr({});
    if (detailLessonArray_.empty()) {
        screenkit::showAlert(kNoProgressTitle, kNoProgressMessage, kNoProgressButton);
        return;
    }
    showPanel();
}

void CourseDetailViewController::showPanel() {
    // Takes down a panel still showing; otherwise the members would be overwritten and the old
    // views left on the window with nothing here to remove them.
    detailRemove();
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) return;
    blackBgView_ = std::make_shared<ui::View>(window->bounds());
    blackBgView_->setBackgroundColor(ui::Color::black());
    blackBgView_->setAlpha(kDimming);
    window->addSubview(blackBgView_);

    // Added to the window beside the dimming view rather than inside it, since a subview would
    // take on its 0.3 alpha.
    detailBgView_ = std::make_shared<ui::View>(ui::Rect{0, 0, kPanelWidth, kPanelHeight});
    detailBgView_->setBackgroundColor(ui::Color::white(0.5));
    detailBgView_->setCenter(window->center());
    window->addSubview(detailBgView_);

    detailTable_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, kPanelWidth, kPanelTableHeight},
                                                   ui::TableViewStyle::Plain);
    detailTable_->setDataSource(this);
    detailTable_->setDelegate(this);
    auto header = std::make_shared<ui::Label>(ui::Rect{0, 0, kPanelWidth, 30});
    header->setText(kPanelTitle);
    header->setFont(ui::Font::systemFont(15));
    header->setTextColor(ui::Color::rgb(255, 0, 0));
    header->setTextAlignment(ui::TextAlignment::Center);
    detailTable_->setTableHeaderView(header);
    std::vector<ui::Row> rows;
    for (const auto& chapter : detailLessonArray_) {
        ui::Row row;
        row.kind = ui::reusedCell("Cell");
        row.height = progressRowHeight(chapter);
        // The text is built now and moved into the closure, which runs later, when the table asks
        // for the cell. Cells are reused, so every property that matters is set each time.
        row.configure = [text = progressText(chapter)](ui::TableViewCell& cell) {
            cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell.textLabel()->setFont(ui::Font::systemFont(16));
            cell.textLabel()->setNumberOfLines(0);
            cell.textLabel()->setText(text);
        };
        rows.push_back(std::move(row));
    }
    // The rows must be in place before reloadData, because this object is the table's data source
    // and answers from them.
    setRows(std::move(rows));
    detailBgView_->addSubview(detailTable_);
    detailTable_->reloadData();

    // Fills the 50 points left under the table, from y 350 to 400.
    auto ok = std::make_shared<ui::Button>(
        ui::Rect{0, kPanelTableHeight, kPanelWidth, kPanelHeight - kPanelTableHeight});
    ok->setBackgroundColor(ui::Color::white());
    ok->setImageForState(ui::Image::named(kOkImage), ui::ControlStateNormal);
    ok->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    ok->setTitleColorForState(ui::Color::rgb(0, 0, 255), ui::ControlStateHighlighted);
    ok->setAccessibilityLabel(kOkLabel);
    ok->addTarget(
        this, [this](ui::Control&) { detailRemove(); }, ui::ControlEventTouchUpInside);
    detailBgView_->addSubview(ok);
}

// Harmless when no panel is up: the pointers are tested and then cleared, so a second call does
// nothing. The fetched chapters are kept.
void CourseDetailViewController::detailRemove() {
    if (blackBgView_) blackBgView_->removeFromSuperview();
    if (detailBgView_) detailBgView_->removeFromSuperview();
    blackBgView_.reset();
    detailBgView_.reset();
    detailTable_.reset();
}
