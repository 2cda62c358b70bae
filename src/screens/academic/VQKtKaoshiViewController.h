#pragma once
// The in-class quizzes: the lessons the school gives the student quizzes for. A lesson
// opens its papers. The list is fetched while it holds no row; after that only the
// refresh button asks again.
#include <memory>
#include <optional>
#include <string>

#include "app/NormalBaseViewController.h"
#include "facade/NewsCalls.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"

class VQKtKaoshiViewController : public NormalBaseViewController, public ui::ListRows<ClassLesson> {
public:
    static constexpr const char* kLoading = "课程读取中...";
    static constexpr const char* kPapersTitle = "考试试卷";
    static constexpr const char* kRefreshImage = "vq_refresh.png";
    static constexpr const char* kRefreshLabel = "刷新";
    static constexpr const char* kAccessoryImage = "ketangdianming.png";
    static constexpr double kRowHeight = 50;

    VQKtKaoshiViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The right bar button: asks the school whatever the network flag says; an answer
    // without rows keeps what is shown.
    void refresh();

    // No list at all after a fetch that brought no answer.
    const std::vector<ClassLesson>* vqScheduList() const { return answered_ ? &items() : nullptr; }
    const std::shared_ptr<ui::TableView>& vqScheduTableView() const { return vqScheduTableView_; }

private:
    Reply<std::vector<ClassLesson>> fetch();
    void take(Reply<std::vector<ClassLesson>> answer);
    void showRows();

    bool answered_ = true;
    std::shared_ptr<ui::TableView> vqScheduTableView_;
};
