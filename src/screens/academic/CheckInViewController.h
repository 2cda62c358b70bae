#pragma once
// The check-in screens shared by the roll call and the lecture check-in (CheckInKind says
// how they differ): the list of rows with a check-in, which asks the school whether a tapped
// row's check-in is open before opening its detail, and the detail that takes the code.
// Every call blocks the main thread under the progress overlay; the code typed is sent as
// typed and kept nowhere but in its field.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "app/RowsTableScreen.h"
#include "app/TableViewBaseViewController.h"
#include "common/widgets/DetailRowCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/academic/CheckIn.h"

class CheckInDetailController;

class CheckInListViewController : public NormalBaseViewController, public ui::TableRows {
public:
    using RowList = std::vector<academic::CheckInRow>;

    static constexpr const char* kRefreshImage = "vq_refresh.png";
    static constexpr const char* kRefreshLabel = "刷新";
    static constexpr const char* kAccessoryImage = "ketangdianming.png";
    static constexpr const char* kQueryLabel = "查询点名签到状态...";
    static constexpr const char* kNotInTime = "当前不在签到时间内～";
    static constexpr double kRowHeight = 50;

    explicit CheckInListViewController(const academic::CheckInKind& kind) : kind_(kind) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The refresh button: a non-empty answer replaces the rows.
    void refresh();

    const academic::CheckInKind& kind() const { return kind_; }
    // The rows; none after a first load that got no answer.
    const std::optional<RowList>& vqScheduList() const { return vqScheduList_; }
    const std::shared_ptr<ui::TableView>& vqScheduTableView() const { return table_; }
    // The last state answer (the check-in id of the roll call opened last).
    const NewsCalls::Text& vqQdbh() const { return vqQdbh_; }

protected:
    // The detail this list opens.
    virtual std::shared_ptr<CheckInDetailController> makeDetail() const = 0;

private:
    void showRows();
    void rowTapped(const ui::IndexPath& ip, const academic::CheckInRow& row);

    const academic::CheckInKind& kind_;
    std::optional<RowList> vqScheduList_ = RowList{};
    std::shared_ptr<ui::TableView> table_;
    NewsCalls::Text vqQdbh_ = std::string("-1");
};

// A detail row: its picture, its title and a content of as many lines as it needs, in the
// kind's size (measured at 18 whatever the size).
class CheckInDetailCell : public DetailRowCell {
public:
    CheckInDetailCell(std::string reuseIdentifier, double contentFontSize);
};

// A line of the detail: its picture, its title and its content.
struct CheckInDetailLine {
    std::string image, title, content;
};

class CheckInDetailController
    : public RowsTableScreen<TableViewBaseViewController, ui::ListRows<CheckInDetailLine, CheckInDetailCell>>,
      public ui::TextFieldDelegate {
public:
    static constexpr const char* kCodeLabel = "验证码:";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kDoneTitle = "已经签到完成";
    static constexpr const char* kEmptyCode = "验证码不可为空..";
    static constexpr const char* kNoCheckInId = "签到出错请返回重新获取课程..";
    static constexpr const char* kSubmitting = "正在签到..";
    static constexpr double kSuccessShown = 2.0;  // the notice, and the pop after the answer
    static constexpr double kRowHeight = 60;
    static constexpr double kFooterHeight = 80;

    explicit CheckInDetailController(const academic::CheckInKind& kind);

    void setLesson(academic::CheckInRow row) { lesson_ = std::move(row); }
    // The state answer the list got (the roll call sends it back as the check-in id).
    void setCheckInId(NewsCalls::Text id) { stateAnswer_ = std::move(id); }

    void viewDidLoad() override;
    void submit();
    // Pops the detail, only while it is the top of its stack.
    void backToParent();

    bool textFieldShouldReturn(ui::TextField&) override;

    const academic::CheckInKind& kind() const { return kind_; }
    const std::string& anPaiContentStr() const { return anPaiContentStr_; }
    const std::shared_ptr<ui::TextField>& codeField() const { return codeField_; }
    const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }

protected:
    virtual std::shared_ptr<CheckInDetailCell> makeCell(const std::string& identifier) const = 0;
    const academic::CheckInRow& lesson() const { return lesson_; }

private:
    NewsCalls::Text checkInId() const;
    void buildFooter(double width);
    void showSuccess();

    const academic::CheckInKind& kind_;
    academic::CheckInRow lesson_;
    NewsCalls::Text stateAnswer_;
    std::string anPaiContentStr_;
    std::shared_ptr<ui::TextField> codeField_;
    std::shared_ptr<ui::Button> submitButton_;
    fnd::TimerToken popTimer_;
};
