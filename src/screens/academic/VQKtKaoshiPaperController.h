#pragma once
// The quiz papers of one lesson, fetched by the lesson's teaching class while the list
// holds no row. A paper opens the answering screen.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "facade/NewsRows.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/TableView.h"

class VQKtKaoshiPaperController : public NormalBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr const char* kLoading = "试卷载入中...";
    static constexpr const char* kNoData = "暂无相关数据";
    static constexpr const char* kTimeFormat = "章节:%@ 开考时间:%@";
    static constexpr const char* kPaperTitle = "考试试卷";
    static constexpr double kRowHeight = 60;

    VQKtKaoshiPaperController();

    void setJzLessonsStruct(PELXWebServiceHelper::NewsRow lesson) { jzLessonsStruct_ = std::move(lesson); }
    const PELXWebServiceHelper::NewsRow& jzLessonsStruct() const { return jzLessonsStruct_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

    const std::optional<PELXWebServiceHelper::NewsRowList>& jzqdYzmArray() const { return jzqdYzmArray_; }
    const std::shared_ptr<ui::TableView>& jzDetailTableView() const { return jzDetailTableView_; }

    std::string className() const override { return "VQKtKaoshiPaperController"; }

private:
    std::optional<PELXWebServiceHelper::NewsRowList> jzqdYzmArray_;
    std::shared_ptr<ui::TableView> jzDetailTableView_;
    PELXWebServiceHelper::NewsRow jzLessonsStruct_;
};
