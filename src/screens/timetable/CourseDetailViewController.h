#pragma once
// A plain screen for one course (the scene "CourseDetail"), laid out as in the storyboard:
// the course's fields in labels beside the teacher's avatar, the same two ways into the
// chat as the course detail, and the course's lesson progress in a panel over the whole
// window. The program itself pushes the course detail; the scene is opened by identifier.
#include <memory>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "facade/NewsCalls.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "screens/timetable/CourseScreen.h"

class CourseDetailViewController : public CourseScreen, public ui::TableRows {
public:
    static constexpr const char* kSceneIdentifier = scenes::kCourseDetail;
    static constexpr const char* kPlaceholder = "default_icon";
    static constexpr const char* kProgressLabel = "课程章节…";
    static constexpr const char* kPanelTitle = "课程进度";
    static constexpr const char* kNoProgressTitle = "提示";
    static constexpr const char* kNoProgressMessage = "获取数据失败!";
    static constexpr const char* kNoProgressButton = "OK";
    static constexpr const char* kOkImage = "ok.png";
    static constexpr const char* kOkLabel = "确定";  // the picture's words
    static constexpr double kDimming = 0.3;

    CourseDetailViewController() = default;
    // A plain screen handed its course at once.
    explicit CourseDetailViewController(TimetableCourse course) : CourseScreen(std::move(course)) {}

    void viewDidLoad() override;
    // The panel belongs to this screen: it goes when the screen does.
    void viewWillDisappear(bool animated) override;

    // The storyboard's actions: the group chat, the teacher chat and the lesson progress.
    void chatWithStr() { chatWithGroup(); }
    void askTeacher() { chatWithTeacher(); }
    // Asks the school for the course's lesson progress under the overlay "课程章节…" and
    // shows it in a panel over the dimmed window; without any, the alert "获取数据失败!".
    void detailBtnClicked();
    // Takes the panel and the dimming off the window.
    void detailRemove();

    // The avatar's address: the school's base address, "head/", the teacher's numeric id and
    // ".jpg"; empty without a numeric id.
    std::string teacherHeadImageURL() const;
    // A chapter's text and height in the panel.
    static std::string progressText(const CourseChapter& chapter);
    static double progressRowHeight(const CourseChapter& chapter);

    const std::shared_ptr<ui::Label>& c_Lesson() const { return c_Lesson_; }
    const std::shared_ptr<ui::Label>& c_Teacher() const { return c_Teacher_; }
    const std::shared_ptr<ui::Label>& c_BeginTime() const { return c_BeginTime_; }
    const std::shared_ptr<ui::Label>& c_Room() const { return c_Room_; }
    const std::shared_ptr<ui::Label>& c_Week() const { return c_Week_; }
    const std::shared_ptr<ui::Label>& c_GroupID() const { return c_GroupID_; }
    const std::shared_ptr<ui::Label>& c_GroupName() const { return c_GroupName_; }
    const std::shared_ptr<ui::Label>& teacherName() const { return teacherName_; }
    const std::shared_ptr<ui::ImageView>& teacherHeadImage() const { return teacherHeadImage_; }
    const std::vector<CourseChapter>& detailLessonArray() const { return detailLessonArray_; }
    const ui::ViewPtr& blackBgView() const { return blackBgView_; }
    const ui::ViewPtr& detailBgView() const { return detailBgView_; }
    const std::shared_ptr<ui::TableView>& detailTable() const { return detailTable_; }

private:
    std::shared_ptr<ui::Label> label(ui::Rect frame, double fontSize);
    std::shared_ptr<ui::Button> button(double y, const char* title, void (CourseDetailViewController::*action)());
    void showPanel();

    std::shared_ptr<ui::Label> c_Lesson_, c_Teacher_, c_BeginTime_, c_Room_, c_Week_, c_GroupID_, c_GroupName_,
        teacherName_;
    std::shared_ptr<ui::ImageView> teacherHeadImage_;
    std::vector<CourseChapter> detailLessonArray_;
    ui::ViewPtr blackBgView_, detailBgView_;
    std::shared_ptr<ui::TableView> detailTable_;
};
