#pragma once
// The courses of an exam-deferral query, 20 a page. What a row offers follows the state
// asked for: "0" opens the reason screen to apply, "3" offers to send the application on
// for review or to delete it, any other state only lists.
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
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "screens/academic/AcademicSupport.h"

// A course of the deferral list: a white card with the course and three lines behind icons.
class VQHuanKaoCourseCell : public ui::TableViewCell {
public:
    explicit VQHuanKaoCourseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& iconsImageView(int number) const { return icons_[number - 1]; }
    const std::shared_ptr<ui::Label>& contentLabel(int number) const { return labels_[number - 1]; }

private:
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::ImageView> bgImageView_, submitImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> icons_[3];
    std::shared_ptr<ui::Label> labels_[3];
};

class VQHunaKaoCourseViewController : public NormalBaseViewController,
                                      public ui::ListRows<DeferralCourseRow, VQHuanKaoCourseCell>,
                                      public ui::AlertViewDelegate {
public:
    static constexpr const char* kMore = "点击加载更多..";
    static constexpr const char* kNoMore = "无更多数据..";
    static constexpr const char* kLoadFailed = "获取数据失败～";
    static constexpr const char* kSendFailed = "提交送审失败～";
    static constexpr const char* kReasonTitle = "缓考原因";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kSend = "送审";
    static constexpr const char* kDelete = "删除";
    static constexpr const char* kApplyCode = "0";
    static constexpr const char* kOnRecordCode = "3";
    static constexpr long kAlertTagBase = 100;
    static constexpr double kRowHeight = 90;

    VQHunaKaoCourseViewController();

    void setXnxqStr(std::string v) { xnxqStr_ = std::move(v); }
    void setCourseNameStr(std::string v) { courseNameStr_ = std::move(v); }
    void setStateNameStr(std::string v) { stateNameStr_ = std::move(v); }
    void setHdId(std::string v) { hdId_ = std::move(v); }
    void setStateId(std::string v) { stateId_ = std::move(v); }
    const std::string& xnxqStr() const { return xnxqStr_; }
    const std::string& courseNameStr() const { return courseNameStr_; }
    const std::string& stateNameStr() const { return stateNameStr_; }
    const std::string& hdId() const { return hdId_; }
    const std::string& stateId() const { return stateId_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void loadHKHeaderData();
    // A page: a first one (a load's, or a deletion's) in place of the rows, a next one
    // after them.
    void reloadData(screenkit::PageAsk ask, const Reply<Page<DeferralCourseRow>>& page);
    // A deletion's answer: the first page as it now is, or the list as it was and why not.
    void deleted(const Reply<Page<DeferralCourseRow>>& page);
    void moreDataClick();
    void finishRefiresh() { refresh_.finish(); }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override { refresh_.scrolled(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override { refresh_.endedDragging(sv); }

    const std::vector<DeferralCourseRow>& courseArray() const { return items(); }
    int pagenow() const { return pager_.page(); }
    const std::shared_ptr<ui::Button>& moreButton() const { return footer_.button(); }
    const std::shared_ptr<ui::TableView>& vqHuanKaoCourseTableView() const { return table_; }
    const screenkit::PullToRefresh& refresher() const { return refresh_; }

private:
    // The call that brings a first or a next page of the query's courses, off the main thread.
    auto fetcher(screenkit::PageAsk ask) const;
    void tapRow(const DeferralCourseRow& row, int position);
    void sendOn(const DeferralCourseRow& row);
    void remove(const DeferralCourseRow& row);

    screenkit::PullToRefresh refresh_;
    std::string xnxqStr_, courseNameStr_, stateNameStr_, hdId_, stateId_;
    std::shared_ptr<ui::TableView> table_;
    screenkit::LoadMoreFooter footer_{{kMore, kNoMore}, screenkit::LoadMoreFooter::green(30, 16)};
    screenkit::Pager<DeferralCourseRow> pager_{footer_};
    std::weak_ptr<ui::AlertView> rowAlert_;
    std::optional<DeferralCourseRow> alertRow_;
};

// What a sending on for review tells the student: the school's words on success, its
// reason for a refusal, and "提交送审失败～" when no reason came.
struct SendingOutcome {
    bool sent = false;
    std::string message;
};
SendingOutcome sendingOutcome(const Reply<std::string>& message);

// The deferral reason: typed and sent for review.
class VQHuanKaoResonViewController : public NormalBaseViewController {
public:
    static constexpr const char* kPrompt = "请输入缓考原因:";
    static constexpr const char* kSend = "送审";
    static constexpr const char* kEmptyReason = "请输入缓考原因！";
    static constexpr const char* kSendFailed = "提交送审失败～";

    void setKsqIDStr(std::optional<std::string> id) { ksqIDStr_ = std::move(id); }
    const std::optional<std::string>& ksqIDStr() const { return ksqIDStr_; }

    void viewDidLoad() override;
    void editMsgDetails();
    void tapDismiss();

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }

private:
    std::optional<std::string> ksqIDStr_;
    std::shared_ptr<ui::TextView> textView_;
};
