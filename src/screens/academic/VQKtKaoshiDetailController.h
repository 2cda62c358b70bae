#pragma once
// Answering a quiz paper: one section per question with its options as rows, the code the
// teacher gives in class, and one commit of the code with every answer. The questions are
// fetched on every appearance; the answers stay, keyed by question id, until the screen
// closes.
#include <memory>
#include <optional>
#include <string>

#include "app/TableViewBaseViewController.h"
#include "facade/NewsCalls.h"
#include "platform/ui/TextField.h"
#include "screens/academic/KtKaoshiAnswers.h"

class VQKtKaoshiRadioCell;

class VQKtKaoshiDetailController : public TableViewBaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kLoading = "试题加载中...";
    static constexpr const char* kSubmitting = "试卷提交中...";
    static constexpr const char* kCodePlaceholder = "请输入验证码~";
    static constexpr const char* kSubmit = "提交";
    static constexpr const char* kNoCode = "请输入验证码";
    static constexpr const char* kUnansweredFormat = "您还有第%d题没完成～";
    static constexpr const char* kHeaderFormat = "%ld.(%@) %@";
    static constexpr const char* kTrueTitle = "正确";
    static constexpr const char* kFalseTitle = "错误";
    static constexpr const char* kLineImage = "benzhoukechen2.png";
    static constexpr const char* kFieldImage = "chat_bottom_textfield.png";
    static constexpr double kOptionMinHeight = 44;

    VQKtKaoshiDetailController();

    void setKsPaperStruct(QuizPaper paper) { ksPaperStruct_ = std::move(paper); }
    const QuizPaper& ksPaperStruct() const { return ksPaperStruct_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The footer's button: the code first, then every question in order, then one commit.
    void submit();

    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& table, int section) override;
    ui::ViewPtr tableViewViewForHeaderInSection(ui::TableView& table, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    const std::vector<QuizQuestion>& ksqdYzmArray() const { return ksqdYzmArray_; }
    const academic::QuizAnswers& answerDic() const { return answerDic_; }
    const std::shared_ptr<ui::TextField>& yzmTextField() const { return yzmTextField_; }
    const std::shared_ptr<ui::TableView>& ksDetailTableView() { return tableView(); }

private:
    // The question of a section, or null past the list.
    const QuizQuestion* questionAt(int section) const;
    std::string optionTitle(const QuizQuestion& question, int row) const;
    std::string headerTitle(int section) const;
    void configure(VQKtKaoshiRadioCell& cell, const QuizQuestion& question, int row) const;
    void showAnswer(int section);

    ui::Rect screenRect_;
    std::vector<QuizQuestion> ksqdYzmArray_;
    std::shared_ptr<ui::TextField> yzmTextField_;
    academic::QuizAnswers answerDic_;
    QuizPaper ksPaperStruct_;
};
