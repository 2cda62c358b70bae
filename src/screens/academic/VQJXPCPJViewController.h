#pragma once
// The evaluation form of one course and teacher: under a green header with the course, the
// teacher and the explanation, the score rows (minus and plus through numeric levels), the
// choice rows (one named option each) and the suggestion rows; under them the anonymity
// notice and "发表评价". A successful submission tells the evaluation list and closes.
#include <memory>
#include <optional>
#include <string>

#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/VQPKPSPingJiaCell.h"

class VQJXPCPJViewController : public RowsTableScreen<TableViewBaseViewController>,
                               public VQPKPSPingJiaCellDelegate,
                               public VQPKPSPingJiaKFCellDelegate,
                               public ui::TextViewDelegate,
                               public ui::AlertViewDelegate {
public:
    static constexpr const char* kNotice = "本系统为匿名评价";
    static constexpr const char* kSubmit = "发表评价";
    static constexpr const char* kSubmitting = "提交中...";
    static constexpr const char* kChoiceMissing = "还有选项未选择~";
    static constexpr const char* kRequestFailed = "数据请求失败～";
    static constexpr const char* kSubmitFailed = "提交失败~";
    static constexpr const char* kTimedOut = "请求超时";
    static constexpr long kSuccessAlertTag = 101;
    static constexpr double kScoreRowHeight = 72, kSuggestionRowHeight = 90;

    VQJXPCPJViewController();

    const JxpcCourseRow& lessonsDicts() const { return lessonsDicts_; }
    void setLessonsDicts(JxpcCourseRow row) { lessonsDicts_ = std::move(row); }
    const std::optional<std::string>& pjExplain() const { return pjExplain_; }
    void setPjExplain(std::optional<std::string> text) { pjExplain_ = std::move(text); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void xsLoadHeaderData();
    // Every score row back on its preset, then the criteria and the prompts the answer
    // lists; a refusal with the school's header is told. No answer changes nothing.
    void reloadData(const Reply<ListedEvaluationForm>& reply);
    void xsFinishRefiresh() { refresh_.finish(); }
    // "发表评价".
    void submited();

    // Any row: ends the typing in a suggestion.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override { refresh_.scrolled(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override { refresh_.endedDragging(sv); }

    std::string valueChangedOfBtnCellID(ui::Button& button, std::int64_t cellID) override;
    void selectButtonIsSelectedCellID(ui::Button& button, std::int64_t cellID) override;
    void cellTouched() override;
    void textViewDidBeginEditing(ui::TextView& tv) override;
    void textViewDidEndEditing(ui::TextView& tv) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    const EvaluationForm& form() const { return form_; }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    const std::shared_ptr<ui::Label>& headerDetailLabel() const { return headerDetailLabel_; }
    const screenkit::PullToRefresh& refresher() const { return refresh_; }

private:
    std::size_t scoreCount() const { return form_.scoreCriteria.size(); }
    std::size_t choiceCount() const { return form_.choiceCriteria.size(); }
    bool hasCriteria() const { return scoreCount() + choiceCount() > 0; }
    // The score rows, the choice rows and the suggestion rows of the form.
    void showRows();
    void endSuggestionEditing();

    JxpcCourseRow lessonsDicts_;
    std::optional<std::string> pjExplain_;
    screenkit::PullToRefresh refresh_;
    EvaluationForm form_;
    std::shared_ptr<ui::Label> headerDetailLabel_;
    std::shared_ptr<ui::View> footerView_;
    ui::Weak<ui::TextView> otherTextView_;
};
