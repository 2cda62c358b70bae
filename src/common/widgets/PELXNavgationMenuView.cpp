/*
 * Joins the title button to the item grid and keeps title, arrow and grid in step. The button's
 * active flag is the single record of whether the menu should be open: a tap flips it at
 * touch-down, and the touch-up handler then shows or hides accordingly. A pick or a background tap
 * in the grid flips the flag by hand and takes the same path. The grid is created at the first
 * opening and reused afterwards.
 */
#include "common/widgets/PELXNavgationMenuView.h"

#include <cmath>

#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"

PELXNavgationMenuView::PELXNavgationMenuView(ui::Rect frame, const std::string& title) : ui::View(frame) {
    menuButton_ = std::make_shared<PELXMenuButton>(frame.offsetBy(0, 1));
    menuButton_->setBackgroundColor(ui::Color::clear());
    auto& label = *menuButton_->titleLabel();
    label.setText(title);
    // The bar's attributes go on first, so the green colour and 20-point font set after them win,
    // while the shadow settings stay as the bar gives them.
    const ui::TextAttributes& bar = ui::NavigationBar::appearance().titleTextAttributes;
    if (bar.textColor) label.setTextColor(*bar.textColor);
    if (bar.font) label.setFont(*bar.font);
    label.setShadowColor(bar.shadowColor);
    if (bar.shadowOffset) label.setShadowOffset(*bar.shadowOffset);
    label.setTextColor(pelxThemeGreenColor());
    label.setFont(ui::Font::named(kTitleFontName, 20));
    ui::Weak<PELXNavgationMenuView> self(this);
    menuButton_->addTarget(
        this,
        [self](ui::Control&) {
            if (auto s = self.lock()) s->onHandleMenuTap();
        },
        ui::ControlEventTouchUpInside);
    addSubview(menuButton_);
}

void PELXNavgationMenuView::onHandleMenuTap() {
    if (menuButton_->isActive()) {
        fnd::Log::line(kShowLog);
        onShowMenu();
    } else {
        fnd::Log::line(kHideLog);
        onHideMenu();
    }
}

void PELXNavgationMenuView::onShowMenu() {
    if (!gridView_) {
        ui::Rect frame;
        if (auto window = ui::Application::sharedApplication().keyWindow()) frame = window->frame();
        // The grid starts below the bar: a view 44 high moves it down by 64.
        frame = frame.offsetBy(0, this->frame().height() + 20);
        gridView_ = std::make_shared<PELXMenuCollectionView>(frame, menuItems_);
        gridView_->setDelegate(this);
    }
    // Hiding takes the grid out of its superview, so it is added again at each opening.
    if (auto container = menuContainer_.lock()) container->addSubview(gridView_);
    rotateArrow(static_cast<float>(M_PI));
    gridView_->show();
}

void PELXNavgationMenuView::onHideMenu() {
    rotateArrow(0);
    if (gridView_) gridView_->hide();
}

void PELXNavgationMenuView::rotateArrow(float angle) {
    // A view built without a title has no button and so no arrow to turn.
    if (!menuButton_) return;
    auto arrow = menuButton_->arrowImageView();
    ui::View::animateWithDurationDelayOptions(0.3, 0, ui::AnimationOptionAllowUserInteraction, [arrow, angle] {
        // The angle is absolute, not added to the current one, so 0 restores the arrow however
        // often it was turned.
        arrow->setTransform(ui::AffineTransform::rotation(angle));
    });
}

void PELXNavgationMenuView::didSelectItemAtIndex(std::uint64_t index) {
    auto keep = ui::Weak<PELXNavgationMenuView>(this).lock();
    // The items may have changed since the grid was made; a pick the list no longer
    // holds keeps the current title.
    if (index < menuItems_.size()) {
        menuButton_->titleLabel()->setText(menuItems_[index]);
        menuButton_->setNeedsLayout();
    }
    // No touch-down on the button preceded this call, so the flag is flipped here before the
    // shared handler reads it. The delegate hears of the pick only after closing has begun.
    menuButton_->setIsActive(!menuButton_->isActive());
    onHandleMenuTap();
    if (auto d = delegate_.lock()) d->didSelectItemAtIndex(index);
}

void PELXNavgationMenuView::didBackgroundTap() {
    auto keep = ui::Weak<PELXNavgationMenuView>(this).lock();
    menuButton_->setIsActive(!menuButton_->isActive());
    onHandleMenuTap();
}
