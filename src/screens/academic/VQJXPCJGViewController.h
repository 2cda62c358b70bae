#pragma once
// The evaluation already given of one course and teacher: the course, the teacher and the
// total score in a green header, a row per criterion with the level chosen, and the
// student's suggestion last.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "app/ScreenKit.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "screens/academic/AcademicSupport.h"

class VQJXPCJGViewController : public NormalBaseViewController, public ui::TableRows {
public:
    static constexpr const char* kRequestFailed = "数据请求失败～";
    static constexpr const char* kNone = "暂无";
    static constexpr double kRowHeight = 70;
    static constexpr double kAppearLoadDelay = 0.1;

    VQJXPCJGViewController();

    const JxpcCourseRow& lessonsDicts() const { return lessonsDicts_; }
    void setLessonsDicts(JxpcCourseRow row) { lessonsDicts_ = std::move(row); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void xsLoadHeaderData();
    // An answer's criteria and suggestion replace those shown; a refusal with the school's
    // header is told, and nothing else is.
    void reloadData(const Reply<EvaluationResult>& reply);
    void xsFinishRefiresh() { refresh_.finish(); }
    // The suggestion row's height: its heading and its text, each wrapped to the table.
    double suggestionHeight() const;

    void scrollViewDidScroll(ui::ScrollView& sv) override { refresh_.scrolled(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override { refresh_.endedDragging(sv); }

    const std::vector<EvaluationResultRow>& pingjiaArray() const { return pingjiaArray_; }
    const std::optional<EvaluationSuggestion>& suggestion() const { return suggestion_; }
    const std::shared_ptr<ui::TableView>& vqPingjiaTableView() const { return table_; }

private:
    // A row per criterion and the suggestion last; none without criteria.
    void showRows();

    JxpcCourseRow lessonsDicts_;
    screenkit::PullToRefresh refresh_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Label> headerDetailLabel_;
    std::vector<EvaluationResultRow> pingjiaArray_;
    std::optional<EvaluationSuggestion> suggestion_;
    fnd::TimerToken appearTimer_;
};
