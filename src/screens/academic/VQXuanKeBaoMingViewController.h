#pragma once
// The entry of course selection (kind 1: the courses already chosen, then the stages the
// school announces, and the credit requirement behind the bar button), re-study
// registration (kind 4) and grade-exam registration (kind 7): a short list whose rows open
// the course lists.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"

// A row of the entry: its text, and for a stage the stage it opens.
struct SelectionEntry {
    std::string text;
    std::optional<SelectionStage> stage;
};

class VQXuanKeBaoMingViewController : public NormalBaseViewController, public ui::ListRows<SelectionEntry> {
public:
    static constexpr std::int64_t kCourseSelection = 1, kRestudy = 4, kGradeExam = 7;
    static constexpr const char* kChosenCourses = "已选课程";
    static constexpr const char* kCreditButton = "学分要求";
    static constexpr const char* kCreditTitle = "学分要求";
    static constexpr const char* kCreditFormat =
        "要求公选学分：%@分  已选学分：%@分\n要求指选学分：%@分  已选学分：%@分";
    static constexpr const char* kCreditButtonTitle = "我知道了";
    static constexpr const char* kWaitLabel = "请稍等~";
    static constexpr const char* kCreditFailed = "获取选课须知失败，请稍后再试～";
    static constexpr const char* kChosenCategory = "20";
    static constexpr double kRowHeight = 60;

    using Entry = SelectionEntry;

    VQXuanKeBaoMingViewController();

    std::int64_t types() const { return types_; }
    void setTypes(std::int64_t types) { types_ = types; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Takes the stages of an answer (after the row of chosen courses).
    void reloadDatas(const Reply<SelectionOverview>& overview);
    // The credit requirement of an answer, if it has one.
    static std::optional<CreditRequirement> reloadData(const Reply<SelectionOverview>& overview);
    // The bar button: fetches and shows the credit requirement.
    void alertShow();

    const std::vector<Entry>& typesArray() const { return items(); }
    const std::vector<std::string>& typesIconArray() const { return typesIconArray_; }
    const std::shared_ptr<ui::TableView>& typesTableView() const { return typesTableView_; }

private:
    void addStages(const Reply<SelectionOverview>& overview);
    void showRows();
    void openRow(std::size_t row);

    std::int64_t types_ = 0;
    std::vector<std::string> typesIconArray_;
    std::shared_ptr<ui::TableView> typesTableView_;
    bool loading_ = false;
};

// The entry's own row cell: made by no screen (the list shows the platform's subtitle cells).
class VQXuankeBaomingCell : public ui::TableViewCell {
public:
    VQXuankeBaomingCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = {});
    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::ImageView> headerImageView_, arrow_, line_;
    std::shared_ptr<ui::Label> titleLabel_;
};
