#pragma once
// A course list of the course-registration service in one of six kinds: the courses
// already chosen, those open in a stage, re-study registrations made and open, grade-exam
// registrations made and open. Pages of 20; a row is withdrawn, chosen or registered after
// a confirmation (a grade exam asks for a mobile number), and a success loads the list anew.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "app/Pager.h"
#include "app/ScreenKit.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class VQXuanKeDetailViewController : public NormalBaseViewController,
                                     public ui::ListRows<RegistrationRow>,
                                     public ui::AlertViewDelegate,
                                     public ui::TextFieldDelegate {
public:
    static constexpr std::int64_t kSelectedCourses = 0, kStageCourses = 2, kRestudyRegistrations = 3, kOpenRestudy = 5,
                                  kGradeExamRegistrations = 6, kOpenGradeExams = 8;
    static constexpr int kPageSize = RegistrationPage::kPageSize;
    static constexpr const char* kMore = "点击加载更多...";
    static constexpr const char* kNoMore = "无更多课程…";
    static constexpr const char* kLoading = "课程加载中…";
    static constexpr const char* kNoServer = "连接服务器失败～";
    static constexpr const char* kRequestFailed = "数据请求失败～";
    static constexpr const char* kSubmitFailed = "提交失败！";
    static constexpr const char* kArrearsTitle = "无法选课";
    static constexpr const char* kArrearsMessage = "您有欠费情况，无法进行选课，请尽快补齐费用";
    static constexpr const char* kBadPhone = "手机号不正确～";
    static constexpr const char* kNo = "否";
    static constexpr const char* kYes = "是";
    static constexpr const char* kOk = "确定";
    static constexpr const char* kPhoneTitle = "提交考级报名？";
    static constexpr const char* kPhonePlaceholder = "请输入您的手机号";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kSubmit = "提交";
    static constexpr const char* kExamType = "xx";  // kslx and pxlx of a grade-exam registration
    static constexpr long kSuccessAlertTag = 10001;
    static constexpr long kPhoneLabelTag = 11011, kPhoneFieldTag = 11021;
    static constexpr long kPhoneCancelTag = 2001, kPhoneSubmitTag = 2002;
    static constexpr double kReloadDelay = 0.16;
    static constexpr double kHeaderHeight = 85;

    VQXuanKeDetailViewController();
    ~VQXuanKeDetailViewController() override;

    std::int64_t xkTypes() const { return xkTypes_; }
    void setXkTypes(std::int64_t kind) { xkTypes_ = kind; }
    const std::string& xklbTypes() const { return xklbTypes_; }
    void setXklbTypes(std::string category) { xklbTypes_ = std::move(category); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The list from page 1, asked in the background under the overlay; the rows shown stay
    // until it has come.
    void refreshData();
    // The footer: the next page, unless the last came or a page is on its way.
    void loadMoreData();
    // Applies a page answer; refreshes the stage header.
    void reloadData(screenkit::PageAsk ask, const Reply<Page<RegistrationRow>>& page);
    void refreshHeaderView();
    // Applies the answer to an action (the school's words on success).
    void refreshNewData(const Reply<std::string>& message);
    // Eleven digits of a mobile number of the country's carriers.
    static bool isMobileNumber(const std::string& text);
    // The phone dialog's buttons.
    void alertDismiss(ui::Button& button);

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    const std::vector<RegistrationRow>& courseArray() const { return items(); }
    int pagenow() const { return pager_.page(); }
    const std::shared_ptr<ui::TableView>& xkDetailTableView() const { return table_; }
    const std::shared_ptr<ui::Button>& moreButton() const { return footer_.button(); }
    const std::shared_ptr<ui::View>& tbHeaderView() const { return tbHeaderView_; }
    const std::shared_ptr<ui::View>& xkBgAlertView() const { return xkBgAlertView_; }
    const std::shared_ptr<ui::View>& xkAlertView() const { return xkAlertView_; }
    const std::string& phoneNumberStr() const { return phoneNumberStr_; }

    struct Kind;  // what each kind lists and does

private:
    const Kind& kind() const;
    // The call that brings a page of the kind's list, off the main thread.
    auto fetcher() const;
    void showOverlay();
    void fillCell(ui::TableViewCell& cell, const RegistrationRow& row) const;
    void tapRow(const RegistrationRow& row, int position);
    void confirm(const RegistrationRow& row, int position);
    void act(const RegistrationRow& row, const std::optional<std::string>& phone);
    void initWithAlertView();
    void showPhoneDialog(bool shown);

    std::int64_t xkTypes_ = kSelectedCourses;
    std::string xklbTypes_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::View> tbHeaderView_;
    screenkit::LoadMoreFooter footer_{{kMore, kNoMore}, screenkit::LoadMoreFooter::green(30)};
    screenkit::Pager<RegistrationRow> pager_{footer_};
    bool acting_ = false;  // an action's request is on its way
    // What an open confirmation or phone dialog acts on: the row it was opened for.
    std::weak_ptr<ui::AlertView> confirmAlert_;
    std::optional<RegistrationRow> confirmRow_, phoneRow_;
    std::shared_ptr<ui::View> xkBgAlertView_, xkAlertView_;
    std::shared_ptr<ui::TextField> phoneField_;
    std::string phoneNumberStr_;
    fnd::TimerToken reloadTimer_;
};
