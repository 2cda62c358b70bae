/*
 * Builds a row of six buttons over a paging scroll view with six child pages, and keeps the two in
 * step. A tap and a finished swipe both store a click key, mark the button and hand the scroll
 * view to the page now shown; scrolling in between only moves the mark. Buttons, button tags,
 * click keys and pages share one index from 0 to 5, so their orders must agree.
 */
#include "screens/notices/NoticeTableViewController.h"

#include <cmath>

#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

// Needs at least kPages entries, since viewDidLoad indexes it without a check. The list is built
// on the first call and lives on, so the reference stays valid.
const std::vector<std::string>& NoticeTableViewController::buttonTitles() {
    static const std::vector<std::string> t{"全部", "通知", "调研", "投票", "讲座", "活动"};
    return t;
}

void NoticeTableViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    viewControllers_.reserve(kPages);
    saveClickArray_ = NoticeItemViewController::clickKeys();
    setTabBarItem(MainTabbarViewController::tabItem(2));
}

void NoticeTableViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // An empty key list means that awakeFromNib has not run, as for a screen made in code. The
    // click handlers index the list, so it must be filled before a button can be tapped.
    if (saveClickArray_.empty()) awakeFromNib();
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double W = screen.width(), H = screen.height();
    view()->setBackgroundColor(pelxXinXiCenterColor());

    // Leaves 6 points free at each side: on a width of 320 a button is about 51.3 wide and the
    // last one ends at 314.
    const double buttonWidth = (W - 12) / kPages;
    for (int i = 0; i < kPages; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{6 + i * buttonWidth, 5, buttonWidth, 31});
        button->setTag(i);
        button->setTitleForState(buttonTitles()[static_cast<std::size_t>(i)], ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::boldSystemFont(17));
        button->setTitleColorForState(hexStringToColor("#868686"), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateSelected);
        button->setBackgroundColor(ui::Color::clear());
        // The two end buttons have pictures of their own; indexes 1 to 4 share the "center" one.
        const char* side = i == 0 ? "left" : i == kPages - 1 ? "right" : "center";
        button->setBackgroundImageForState(ui::Image::named(std::string("benzhouzhibiao6S_") + side + ".png"),
                                           ui::ControlStateNormal);
        button->setBackgroundImageForState(ui::Image::named(std::string("benzhouzhibiao6_") + side + ".png"),
                                           ui::ControlStateSelected);
        button->addTarget(
            this, [this](ui::Control& c) { buttonClicked(static_cast<ui::Button&>(c)); },
            ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        buttonArray_.push_back(button);
    }
    buttonArray_.front()->setSelected(true);

    auto line = std::make_shared<ui::View>(ui::Rect{0, 40, W, 1});
    line->setBackgroundColor(pelxThemeColor());
    view()->addSubview(line);

    // The final 41 is the scroll view's own top, just under the line at y 40. A screen 568 high
    // leaves 414 for the pages.
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 41, W, H - 20 - 44 - 49 - 41});
    const ui::Size page = scrollView_->bounds().size;
    scrollView_->setContentSize({kPages * W, page.height});
    scrollView_->setContentOffset({0, 0});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBounces(false);
    // Comes after the offset is set, so that step cannot call back into this screen.
    scrollView_->setDelegate(this);
    view()->addSubview(scrollView_);

    storedNotices_ = std::make_shared<StoredNotices>(m_dbSingleton);
    for (int i = 0; i < kPages; ++i) {
        auto pageScreen = scenes::make<NoticeItemViewController>(serviceHelper, ui::TableViewStyle::Plain);
        // The page number and the shared notices go in before view() is first asked for, so the
        // page has both when its view is built.
        pageScreen->setPageNum(i);
        pageScreen->setStoredNotices(storedNotices_);
        pageScreen->view()->setFrame({i * W, 0, page.width, page.height});
        scrollView_->addSubview(pageScreen->view());
        addChildViewController(pageScreen);
        viewControllers_.push_back(pageScreen);
    }
}

void NoticeTableViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    m_dbSingleton->saveClickNumByKey(kAppearClickKey);
}

// Clears every mark first, so at most one button is selected. An index past the end leaves none
// selected.
void NoticeTableViewController::select(std::size_t index) {
    for (const auto& b : buttonArray_) b->setSelected(false);
    if (index < buttonArray_.size()) buttonArray_[index]->setSelected(true);
}

void NoticeTableViewController::tellPage(std::size_t index) {
    if (index >= viewControllers_.size()) return;
    const auto& pageScreen = viewControllers_[index];
    // The page is recorded before it is told, so ntDelegate() already names it during the call.
    // The reference is weak; viewControllers_ keeps the page alive.
    ntDelegate_.reset(pageScreen.get());
    pageScreen->noticeTableDidScroll(*scrollView_);
}

void NoticeTableViewController::buttonClicked(ui::Button& sender) {
    // The position found here picks the click key, while the tag picks the page. viewDidLoad gives
    // each button its position as tag, so both agree. A button outside the row does nothing.
    std::size_t index = 0;
    while (index < buttonArray_.size() && buttonArray_[index].get() != &sender) ++index;
    if (index == buttonArray_.size()) return;
    m_dbSingleton->saveClickNumByKey(saveClickArray_[index]);
    select(index);
    const auto tag = static_cast<std::size_t>(sender.tag());
    // The jump is not animated and no swipe ends here, so the page is told directly below.
    scrollView_->setContentOffsetAnimated({scrollView_->bounds().width() * static_cast<double>(tag), 0}, false);
    tellPage(tag);
}

void NoticeTableViewController::scrollViewDidScroll(ui::ScrollView& sv) {
    if (&sv != scrollView_.get()) return;
    const double W = ui::Screen::mainScreen().bounds().width();
    // The mark changes halfway between pages: with a width of 320, offset 159 gives page 0 and
    // offset 160 gives page 1.
    const long page = std::lround(sv.contentOffset().x / W);  // halves away from zero
    if (page >= 0 && page < kPages) select(static_cast<std::size_t>(page));
}

void NoticeTableViewController::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
    if (&sv != scrollView_.get()) return;
    const double W = ui::Screen::mainScreen().bounds().width();
    // Cuts off the fraction, unlike the rounding while scrolling: offset 640 on a width of 320
    // gives page 2.
    const auto page = static_cast<long>(sv.contentOffset().x / W);
    if (page < 0 || page >= kPages) return;
    const auto index = static_cast<std::size_t>(page);
    // No button is marked while the page is told and the key stored; the mark returns at the end.
    select(kPages);  // none
    tellPage(index);
    m_dbSingleton->saveClickNumByKey(saveClickArray_[index]);
    select(index);
}
