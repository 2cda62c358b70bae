#pragma once
// The exam-deferral query: term, activity, course name and state, then "查询" opens the
// matching courses. The choices come from the school; activity and state are picked on a
// wheel strip.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "screens/academic/AcademicSupport.h"

class VQHuanKaoViewController : public RowsTableScreen<TableViewBaseViewController>,
                                public ui::PickerViewDataSource,
                                public ui::PickerViewDelegate,
                                public ui::TextFieldDelegate {
public:
    static constexpr const char* kQuery = "查询";
    static constexpr const char* kPick = "请选择";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kOk = "确定";
    static constexpr const char* kNoData = "无数据";
    static constexpr const char* kEmptyList = "当前无数据";
    static constexpr const char* kNoActivity = "无活动";
    static constexpr const char* kNoState = "无状态";
    static constexpr const char* kPickAgain = "请重新选择或获取～";
    static constexpr const char* kCoursePlaceholder = "请输入课程名字~";
    static constexpr unsigned long kActivities = 15, kStates = 16;
    static constexpr long kPickerTag = 1000;
    static constexpr long kTermTag = 200, kActivityTag = 201, kCourseTag = 202, kStateTag = 203;
    static constexpr double kRowHeight = 44, kStripHeight = 190;

    VQHuanKaoViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void loadHKHeaderData();
    // Takes the choices of an answer; any failure leaves the form as it was.
    void reloadData(const Reply<DeferralQuery>& query);
    void finishRefiresh() { refresh_.finish(); }
    void selectBtnClick(ui::Button& button);
    void pickerShow();
    void pickerDismiss();
    void pOK();
    void pCancel();
    void searchBtnClick();

    // Any row: ends the typing of the course name.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override { refresh_.scrolled(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override { refresh_.endedDragging(sv); }

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView&, int row, int) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    const std::optional<std::string>& xnxqString() const { return xnxqString_; }
    const std::vector<DeferralActivity>& hdArray() const { return hdArray_; }
    const std::vector<DeferralState>& stateArray() const { return stateArray_; }
    const std::string& hdNameStr() const { return activity_.name; }
    const std::string& stateNameStr() const { return state_.name; }
    std::int64_t hdSelectRow() const { return activity_.row; }
    std::int64_t stateSelectRow() const { return state_.row; }
    const std::shared_ptr<ui::View>& vqPickerViewBgView() const { return strip_; }
    const std::shared_ptr<ui::PickerView>& vqPickerView() const { return picker_; }
    const screenkit::PullToRefresh& refresher() const { return refresh_; }

private:
    // A current choice: its place in its list and its name, set together.
    struct Choice {
        std::int64_t row = 0;
        std::string name;
    };
    Choice& current() { return selectState_ == kActivities ? activity_ : state_; }
    void setChoice(Choice& choice, std::int64_t row);
    // The names the form's buttons show.
    std::string buttonTitle(int row) const;
    // The form's rows: term, activity, course name, state.
    std::vector<ui::Row> formRows();

    screenkit::PullToRefresh refresh_;
    std::optional<std::string> xnxqString_;
    std::vector<DeferralActivity> hdArray_;
    std::vector<DeferralState> stateArray_;
    Choice activity_, state_;
    // The choice held when the wheel opened, which "取消" restores.
    std::optional<Choice> held_;
    unsigned long selectState_ = 0;
    std::shared_ptr<ui::View> strip_;
    std::shared_ptr<ui::PickerView> picker_;
    std::shared_ptr<ui::TextField> courseField_;
    ui::Weak<ui::TextField> currentTextField_;
};
