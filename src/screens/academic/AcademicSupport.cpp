#include "screens/academic/AcademicSupport.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Json.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace academic {

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
double screenHeight() { return ui::Screen::mainScreen().bounds().height(); }
double listHeight() { return screenHeight() - 20 - 49; }

std::shared_ptr<ui::TableView> addList(ui::ViewController& screen, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.view()->bounds().width(), listHeight()});
    table->setBackgroundColor(pelxThemeBackgroundColor());
    table->setSeparatorColor(ui::Color::clear());
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    screen.view()->addSubview(table);
    return table;
}

void push(ui::ViewController& from, const ui::ViewControllerPtr& screen, const std::string& title) {
    screen->setHidesBottomBarWhenPushed(true);
    screen->setTitle(title);
    if (auto nav = from.navigationController()) nav->pushViewControllerAnimated(screen, true);
}

namespace {

// An alert that answers its own button.
class ClosingAlert : public ui::AlertView, public ui::AlertViewDelegate {
public:
    ClosingAlert(std::string title, std::string message, std::string button, std::function<void()> closed)
        : ui::AlertView(std::move(title), std::move(message), nullptr, std::move(button)), closed_(std::move(closed)) {
        setDelegate(this);
    }
    void alertViewClickedButtonAtIndex(ui::AlertView&, int) override {
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

bool isFilledObject(const fnd::Value& v) { return v.isMap() && v.size() > 0; }

}  // namespace

std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed) {
    auto alert = std::make_shared<ClosingAlert>(title, message, button, std::move(closed));
    alert->show();
    return alert;
}

Answer Answer::read(const std::optional<std::string>& text) {
    Answer answer;
    if (!text || text->empty()) return answer;
    const auto top = fnd::parseJson(*text);
    if (!top || !isFilledObject(*top)) {
        answer.kind = Kind::NotObject;
        return answer;
    }
    answer.document = ResultDocument::read(text);
    if (!answer.document) answer.kind = Kind::NoHeader;
    else answer.kind = answer.document->succeeded() ? Kind::Succeeded : Kind::Refused;
    return answer;
}

}  // namespace academic
