#pragma once
// The grades of every term: a row of term buttons (Chinese numerals, the latest term at
// the left), a green line under the button of the page shown, and one page per term in a
// horizontal pager, each a table of the term's grades under a line naming its school year
// and term. The grades are kept in "STUDENT_MARKS_SELECT" and fetched again when the
// store is empty or older than eight hours; the screen always draws from the store.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "app/Scenes.h"
#include "facade/Reply.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "store/records/PelxStudentMarkModel.h"

class MarkViewController : public NormalBaseViewController, public ui::ScrollViewDelegate {
public:
    // The scene the program registers so that screens in other folders can open the grades.
    static constexpr const char* kSceneIdentifier = scenes::kGrades;
    static constexpr const char* kTitle = scenes::titles::kGrades;
    static constexpr const char* kTable = "STUDENT_MARKS_SELECT";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr double kLifetime = 28800;  // seconds; a cache exactly this old is fresh
    static constexpr const char* kLoadingText = "加载中…";
    static constexpr const char* kNoMarksTitle = "提价";
    static constexpr const char* kNoMarksMessage = "暂时还没有成绩～";
    static constexpr const char* kYearFormat = "学年:%@年";
    static constexpr const char* kTermFormat = "第%@学期";
    static constexpr const char* kIdFormat = "课程ID:%@";
    static constexpr const char* kCreditFormat = "学分:%@";
    static constexpr const char* kKindFormat = "类型:%@";
    static constexpr const char* kRemarkFormat = "备注:%@";
    static constexpr const char* kNothing = "暂无";
    static constexpr const char* kIndicatorImage = "noticeline";
    static constexpr const char* kHeadCell = "Cell1";
    static constexpr const char* kGradeCell = "Cell2";
    static constexpr long kButtonTag = 1111;  // + term index
    static constexpr double kHeadRowHeight = 65;
    static constexpr double kPageWidth = 320;

    // Term i (from 0, in ascending term-code order) is named by the Chinese numeral of i + 1:
    // "一" ... "二十", and on past twenty ("二十一", ...).
    static std::string termNumeral(std::size_t index);
    // The text, or "暂无" when it is missing or empty.
    static std::string stringEqualToNil(const std::optional<std::string>& text);
    // The height of a grade row (a stored row) in a table of that width.
    static double gradeRowHeight(const fnd::ValueMap& row, double tableWidth);

    MarkViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The line follows the pager's offset; the page's button is selected once the pager
    // comes to rest, however it moved (a drag, a flick, the wheel, the keys, code).
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    const ui::ViewPtr& headBgView() const { return headBgView_; }
    const std::vector<std::string>& termCountArray() const { return termCountArray_; }
    const std::vector<std::vector<fnd::ValueMap>>& termCurrentArray() const { return termCurrentArray_; }
    int currentIndex() const { return currentIndex_; }
    int lastIndex() const { return lastIndex_; }
    const std::shared_ptr<ui::ScrollView>& scrollViews() const { return scrollViews_; }
    const std::shared_ptr<ui::TableView>& markTableView() const { return markTableView_; }
    const std::shared_ptr<ui::ImageView>& notiveLinew() const { return notiveLinew_; }
    // The page table of page p (from 0, the leftmost), or null.
    std::shared_ptr<ui::TableView> pageTable(std::size_t page) const;
    // The button of term i, or null.
    std::shared_ptr<ui::Button> termButton(std::size_t term) const;

private:
    // The service's grades, asked under the overlay; nothing when no answer came.
    Reply<std::vector<PelxStudentMarkModel>> fetch();
    // Replaces the stored grades by those of the answer that have a term code, stamped
    // with the time; an answer without one changes nothing.
    void storeMarks(const std::vector<PelxStudentMarkModel>& answer, const std::string& nowText);
    void display();
    // The button of the page under the pager's offset selected, the one before unselected.
    void selectCurrentPage();
    void buildViews(std::size_t n);
    void removeViews();
    // A page's rows: the head naming the school year and the term, then a row per grade.
    std::vector<ui::Row> pageRows(const std::vector<fnd::ValueMap>& grades, double tableWidth);

    ui::ViewPtr headBgView_, greenRule_;
    std::vector<std::string> termCountArray_;
    std::vector<std::vector<fnd::ValueMap>> termCurrentArray_;
    int currentIndex_ = 0, lastIndex_ = 0;
    std::shared_ptr<ui::ScrollView> scrollViews_;
    std::shared_ptr<ui::TableView> markTableView_;
    std::vector<std::shared_ptr<ui::TableView>> pages_;     // by page
    std::vector<std::unique_ptr<ui::TableRows>> pageRows_;  // by page: each page table's rows
    std::vector<std::shared_ptr<ui::Button>> buttons_;      // by term
    std::shared_ptr<ui::ImageView> notiveLinew_;
};
