/*
 * Builds the button under a paged list and switches its title and spinner as pages come, fail or
 * run out. A tap and a drag past the end both lead to ask_, the callback that make() binds to the
 * screen, and each change of state goes through the private say(), which does nothing until the
 * button exists.
 */
#include "app/LoadMoreFooter.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace screenkit {

LoadMoreFooter::Look LoadMoreFooter::green(double height, std::optional<double> fontSize) {
    return Look{
        .height = height, .fontSize = fontSize, .color = pelxThemeGreenColor(), .highlighted = pelxThemeBlueColor()};
}

LoadMoreFooter::Look LoadMoreFooter::grey(double height) {
    return Look{.height = height, .fontSize = 15, .color = ui::Color::white(2.0 / 3), .spinner = true};
}

void LoadMoreFooter::build(double width) {
    button_ = std::make_shared<ui::Button>(ui::Rect{0, 0, width, look_.height});
    button_->setTitleForState(std::string(titles_.more), ui::ControlStateNormal);
    if (look_.fontSize) button_->titleLabel()->setFont(ui::Font::systemFont(*look_.fontSize));
    button_->setTitleColorForState(look_.color, ui::ControlStateNormal);
    if (look_.highlighted) button_->setTitleColorForState(*look_.highlighted, ui::ControlStateHighlighted);
    if (look_.titleInsets) button_->setTitleEdgeInsets(*look_.titleInsets);
    // The action keeps its own copy of ask_, so make() has to set ask_ before it calls build().
    button_->addAction([ask = ask_](ui::Control&) { ask(); }, ui::ControlEventTouchUpInside);
    if (look_.spinner) {
        spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
        spinner_->setFrame({100, 2, 20, 20});
        spinner_->setHidesWhenStopped(true);
        // Together with hidesWhenStopped this keeps the spinner out of sight until the first
        // showLoading().
        spinner_->stopAnimating();
        button_->addSubview(spinner_);
    }
}

std::string LoadMoreFooter::title() const { return button_ ? button_->currentTitle() : std::string(); }

void LoadMoreFooter::say(const char* title, bool loading) {
    if (!button_) return;
    // Copies the text, since showLoading() may pass a pointer into a temporary string that ends
    // with the call.
    button_->setTitleForState(std::string(title), ui::ControlStateNormal);
    if (!spinner_) return;
    if (loading) spinner_->startAnimating();
    else spinner_->stopAnimating();
}

// An ended list without an "ended" title shows "more" again. The spinner stops whatever the
// outcome.
void LoadMoreFooter::say(PageOutcome outcome) {
    say(outcome == PageOutcome::Failed                   ? kPageFailedTitle
        : outcome == PageOutcome::Ended && titles_.ended ? titles_.ended
                                                         : titles_.more,
        false);
}

void LoadMoreFooter::endedDragging(ui::ScrollView& sv, double threshold) {
    // The sum is how far the view reaches below the content: offset 650 and height 400 over
    // content of 1000 give 50, which asks at a threshold of 40 but not at 50.
    if (sv.contentOffset().y + sv.frame().height() - sv.contentSize().height <= threshold || !ask_) return;
    timer_ = fnd::RunLoop::main().performAfterDelay(kLoadDelay, ask_);
}

}  // namespace screenkit
