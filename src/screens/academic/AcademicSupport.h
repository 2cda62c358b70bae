#pragma once
// What the academic screens share: texts filled into the school's formats, the push every
// screen opens the next with, and the reading of the services' JSON answers.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "facade/FormatText.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "soap/evaluation/documents/ResultDocument.h"

namespace academic {

// The "%@" places of a format, filled in order.
inline std::string fill(std::string format, std::initializer_list<std::string_view> values) {
    return facade_detail::fillFormat(std::move(format), values);
}
// The text of a value the school may leave out: "" for missing.
inline const std::string& shown(const std::optional<std::string>& value) {
    static const std::string empty;
    return value ? *value : empty;
}

double screenWidth();
double screenHeight();
// The height of a list under the status, navigation and tab bars of the phone's screen.
double listHeight();

// A list filling the width of the screen's view above the tab bar, on the theme's ground,
// without separator lines, answering to the screen; added to the view.
std::shared_ptr<ui::TableView> addList(ui::ViewController& screen, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate);

// Pushes the screen onto the navigation stack of `from`, titled, with the tab bar hidden.
void push(ui::ViewController& from, const ui::ViewControllerPtr& screen, const std::string& title);

// Shows a one-button alert whose button does something; the alert is its own delegate.
std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed = {});

// What a JSON answer of the evaluation, registration or deferral services turned out to be.
struct Answer {
    enum class Kind {
        None,       // no text, or an empty one
        NotObject,  // not a JSON object with at least one member
        NoHeader,   // no "resHea" object with at least one member
        Refused,    // "ErrorCode" other than "SUCCESS"
        Succeeded,
    };
    Kind kind = Kind::None;
    std::optional<ResultDocument> document;  // for Refused and Succeeded

    static Answer read(const std::optional<std::string>& text);
    bool succeeded() const { return kind == Kind::Succeeded; }
    bool hasHeader() const { return kind == Kind::Refused || kind == Kind::Succeeded; }
    std::string errorMsg() const { return document ? document->errorMsg().value_or("") : ""; }
    std::string str() const { return document ? document->str().value_or("") : ""; }
};

}  // namespace academic
