#pragma once
// What the three change screens (password, e-mail, phone) share: a form of three fields
// between blank rows, "提交" in the bar, Return moving from field to field and submitting
// from the last, and a submit that stops at the first failed test with a one-second toast
// ("信息不完全" while a field is empty) before the blocking call behind the busy overlay.
// No screen of the client opens them; the program registers them as scenes by their class
// names.
#include <array>
#include <memory>
#include <string>

#include "account/PelxModifyCell.h"
#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"

class PelxModifyViewController : public RowsTableScreen<TableViewBaseViewController>, public PelxModifyCellDelegate {
public:
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kIncomplete = "信息不完全";
    static constexpr const char* kSubmitting = "正在提交...";
    static constexpr const char* kFailed = "修改失败，稍后重试";
    // A refused or unanswered change of mail or phone.
    inline static const screenkit::FailureTexts kFailure{{}, kFailed, kFailed};
    static constexpr const char* kPasswordIcon = "icon_passcode.png";
    static constexpr const char* kPasswordPlaceholder = "密码";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void submit();
    void hidenKeyboard();
    void modifyCellTextFiledShouldReturn(ui::TextField& field) override;

    // The fields of rows 1, 3 and 5 (null until their rows were built).
    const std::shared_ptr<ui::TextField>& field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

protected:
    struct Field {
        const char* placeholder;
        const char* icon;
        ui::KeyboardType keyboard;
        bool secure;
    };
    // The new value and its confirmation: which fields, and what a wrong one shows.
    struct Confirmation {
        int value, again;       // field indexes
        const char* badFormat;  // the value fails formatOK
        const char* mismatch;   // the two differ
        bool emptyOnMismatch;   // both fields are emptied then
    };
    PelxModifyViewController(std::string title, std::array<Field, 3> fields, Confirmation confirmation,
                             ui::TableViewStyle style);

    // Whether the new value has the form the school takes.
    virtual bool formatOK(const std::string& value) const = 0;
    // The call and what its answer shows.
    virtual void send() = 0;

    void toastError(const std::string& text);
    void toastSuccess(const std::string& text);
    static void empty(const std::shared_ptr<ui::TextField>& field);

private:
    // The format and the confirmation; false after the toast that says what is wrong.
    bool checkInput();

    std::array<Field, 3> specs_;
    Confirmation confirmation_;
    std::array<std::shared_ptr<ui::TextField>, 3> fields_;
};
