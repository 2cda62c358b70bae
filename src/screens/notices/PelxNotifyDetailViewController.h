#pragma once
// The detail of one school notification of any kind, as a table of labelled rows: a survey
// or vote lets the student mark options and send them, a closed one shows everyone's
// counts as bars; a notice, lecture or meeting sends its read receipt; the teaching
// evaluation notice leads to the services tab instead. Every change of the record is
// written back to the store.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NotifyOpening.h"
#include "app/RowsTableScreen.h"
#include "app/TableViewBaseViewController.h"
#include "platform/ui/Button.h"
#include "screens/notices/NotifyAnswers.h"
#include "screens/notices/PelxNotifyCell.h"
#include "store/records/SchoolNotifyXMPP.h"

class PelxNotifyDetailViewController : public RowsTableScreen<TableViewBaseViewController>, public NotifyShowing {
public:
    // Notify types, chosen by the opener from the record's kind.
    enum NotifyType : int { kNotice = 0, kSurvey = 1, kVote = 2, kLecture = 3, kActivity = 4 };

    static constexpr const char* kEvaluationTitle = "[教学测评]";
    static constexpr const char* kEvaluationButton = "前去评测";
    static constexpr const char* kSubmittedButton = "已提交";
    static constexpr const char* kSubmitButton = "提交";
    static constexpr const char* kReadButton = "已读";
    static constexpr const char* kSubmitting = "正在提交…";
    static constexpr const char* kNoticeTitle = notifyanswers::kNoticeTitle;
    static constexpr const char* kNothingChosen = notifyanswers::kNothingChosen;
    static constexpr const char* kSubmitFailed = notifyanswers::kSubmitFailed;
    static constexpr const char* kReceiptAnswer = notifyanswers::kReceiptAnswer;
    static constexpr double kFooterHeight = 50;

    explicit PelxNotifyDetailViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    const SchoolNotifyXMPP& notify() const { return notify_; }
    void setNotify(SchoolNotifyXMPP notify) { notify_ = std::move(notify); }
    std::optional<SchoolNotifyXMPP> shownNotify() const override { return notify_; }
    int notifyType() const { return notifyType_; }
    void setNotifyType(int type) { notifyType_ = type; }

    // The rows built from the record: the fixed rows, the option texts and their counts.
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const std::vector<std::string>& selectItems() const { return selectItems_; }
    const std::vector<std::string>& selectResult() const { return selectResult_; }
    // The student's marks by option index (ascending, so answers go out in option order).
    const std::map<std::int64_t, bool>& mySelected() const { return mySelected_; }
    // The footer button as last built.
    const std::shared_ptr<ui::Button>& footerButton() const { return footerButton_; }

    void viewDidLoad() override;
    // Rebuilds the rows from the record (no service call).
    void resolveNotify();
    // The footer button's action.
    void sunmit(ui::Button& button);
    // A choice row's mark was tapped.
    void choiceTapped(std::int64_t index, bool shown);

    ui::ViewPtr tableViewViewForFooterInSection(ui::TableView&, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int section) override;

private:
    bool isPoll() const { return notifyType_ == kSurvey || notifyType_ == kVote; }
    bool hasOptions() const;
    bool isEvaluation() const;
    std::int64_t notifyId() const;
    // Asks the school for the counts off the main thread; the record, the store and the
    // table change on the main thread, while the screen lives.
    void loadCounts();
    void sendReceipt(ui::Button& button);
    void sendAnswer(ui::Button& button);
    // Which kind of cell row `row` is, what it shows, and how its cell is filled.
    int rowKind(int row) const;
    PelxNotifyCell::Params heightParams(int row) const;
    void configure(PelxNotifyCell& cell, int row, int kind, const PelxNotifyCell::Params& p, std::int64_t total);
    // The rows of the record as resolved: the fixed rows, then the options or their counts.
    void showRows();

    SchoolNotifyXMPP notify_;
    int notifyType_ = kNotice;
    std::vector<std::string> dataSource_, selectItems_, selectResult_;
    std::map<std::int64_t, bool> mySelected_;
    std::shared_ptr<ui::Button> footerButton_;
};
