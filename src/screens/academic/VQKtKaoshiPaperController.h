#pragma once
// The quiz papers of one lesson, fetched by the lesson's teaching class while the list
// holds no row. A paper opens the answering screen.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "facade/NewsCalls.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "screens/academic/VQKtKaoshiPaperCell.h"

class VQKtKaoshiPaperController : public NormalBaseViewController, public ui::ListRows<QuizPaper, VQKtKaoshiPaperCell> {
public:
    static constexpr const char* kLoading = "试卷载入中...";
    static constexpr const char* kNoData = "暂无相关数据";
    static constexpr const char* kTimeFormat = "章节:%@ 开考时间:%@";
    static constexpr const char* kPaperTitle = "考试试卷";
    static constexpr double kRowHeight = 60;

    VQKtKaoshiPaperController();

    void setJzLessonsStruct(ClassLesson lesson) { jzLessonsStruct_ = std::move(lesson); }
    const ClassLesson& jzLessonsStruct() const { return jzLessonsStruct_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // No list at all after a fetch that brought no answer.
    const std::vector<QuizPaper>* jzqdYzmArray() const { return answered_ ? &items() : nullptr; }
    const std::shared_ptr<ui::TableView>& jzDetailTableView() const { return jzDetailTableView_; }

private:
    bool answered_ = true;
    std::shared_ptr<ui::TableView> jzDetailTableView_;
    ClassLesson jzLessonsStruct_;
};
