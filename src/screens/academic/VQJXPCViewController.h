#pragma once
// The teaching evaluation: this batch's courses and teachers with the explanation of the
// evaluation. A course not yet evaluated opens the form, an evaluated one its result; a
// submitted form ("refreshList") loads the list again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "app/ScreenKit.h"
#include "facade/AcademicRecords.h"
#include "facade/Reply.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/VQJXPCCell.h"

class VQJXPCViewController : public NormalBaseViewController, public ui::ListRows<JxpcCourseRow, VQJXPCCell> {
public:
    static constexpr const char* kAllLoaded = "数据已经全部加载...";
    static constexpr const char* kRequestFailed = "数据请求失败～";
    static constexpr const char* kResultTitle = "评价结果";
    static constexpr const char* kFormTitle = "评价";
    static constexpr const char* kToEvaluate = "去评价";
    static constexpr const char* kShowResult = "查看详情";
    static constexpr double kRowHeight = 132;
    static constexpr double kRefreshListDelay = 0.1;

    VQJXPCViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void refreshList();
    void xsLoadHeaderData();
    // An answer's rows replace the list; a refusal with the school's header is told, and
    // nothing else is.
    void reloadData(const Reply<JxpcCourseList>& reply);
    void xsFinishRefiresh() { refresh_.finish(); }
    void searchMoreDatas();

    void scrollViewDidScroll(ui::ScrollView& sv) override { refresh_.scrolled(sv); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) override { refresh_.endedDragging(sv); }

    const std::vector<JxpcCourseRow>& pingjiaArray() const { return items(); }
    const std::optional<std::string>& pingjiaExplain() const { return pingjiaExplain_; }
    const std::shared_ptr<ui::TableView>& vqJXPJTableView() const { return table_; }
    const std::shared_ptr<ui::Button>& moreBtn() const { return footer_.button(); }
    const screenkit::PullToRefresh& refresher() const { return refresh_; }

private:
    // Opens the form of a course not yet evaluated, or the result of an evaluated one.
    void open(const JxpcCourseRow& row);

    screenkit::PullToRefresh refresh_;
    std::optional<std::string> pingjiaExplain_;
    std::shared_ptr<ui::TableView> table_;
    screenkit::LoadMoreFooter footer_{{"", kAllLoaded}, screenkit::LoadMoreFooter::green(40, 15)};
    fnd::ObserverToken refreshObserver_;
    fnd::TimerToken refreshTimer_;
};
