#include "app/ScreenKit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/AppAlerts.h"
#include "app/AppDelegate.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace screenkit {

bool online() {
    const auto app = AppDelegate::sharedAppDelegate();
    return app && app->isNetConnected();
}

bool chatConnected() {
    const auto app = AppDelegate::sharedAppDelegate();
    return app && app->isXmppConnected();
}

void showNetworkIndicator(bool shown) {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(shown);
}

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

void releaseAfterTurn(std::shared_ptr<ui::ViewController> screen) {
    if (screen) fnd::mainQueue().async([screen = std::move(screen)] {});
}

namespace {

bool isPictograph(char32_t c) { return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F000 && c <= 0x1FAFF); }

// Bidi controls and the zero-width marks (the joiner is looked at apart).
bool isInvisibleMark(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Past an escape sequence starting at `at` (ESC, or the one-character CSI): a control
// sequence up to its final byte, an operating-system command up to its terminator, or an
// escape with its intermediates and final character.
std::size_t pastEscape(const std::u32string& s, std::size_t at) {
    std::size_t i = at + 1;
    bool csi = s[at] == 0x9B;
    if (!csi && i < s.size() && s[i] == U'[') {
        csi = true;
        ++i;
    }
    if (csi) {
        while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
        return i < s.size() && s[i] >= 0x40 && s[i] <= 0x7E ? i + 1 : i;
    }
    if (i < s.size() && s[i] == U']') {
        for (++i; i < s.size(); ++i) {
            if (s[i] == 0x07) return i + 1;
            if (s[i] == 0x1B && i + 1 < s.size() && s[i + 1] == U'\\') return i + 2;
        }
        return i;
    }
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    return i < s.size() && s[i] >= 0x30 && s[i] <= 0x7E ? i + 1 : i;
}

// Shows nothing where it stands at either end: a space of any width or a separator, or a
// character drawn as nothing (a soft hyphen, a filler, a selector with nothing to select, a
// format character but the marks that draw a sign above the digits after them, the blank
// braille pattern that fonts draw empty).
bool isBlank(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_WHITE_SPACE) || u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
        c == 0x2800)
        return true;
    switch (u_charType(u)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_FORMAT_CHAR: return !u_hasBinaryProperty(u, UCHAR_PREPENDED_CONCATENATION_MARK);
    default: return false;
    }
}

// Belongs to the character before it (a mark, a selector, a joiner).
bool extendsTheOneBefore(char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK: return true;
    default: return false;
    }
}

// A combining mark: drawn on the letter before it, and with none (at the start, after a
// blank) alone as an accent or on a dotted circle, which says nothing.
bool isMark(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK: return true;
    default: return false;
    }
}

// Where the text ends once its trailing blanks are gone: a blank that belongs to a shown
// character (the selector after a pictograph) stays with it; marks on a blank go with it.
std::size_t endWithoutBlanks(const std::u32string& s, std::size_t begin, std::size_t end) {
    while (end > begin) {
        std::size_t base = end - 1;
        while (base > begin && extendsTheOneBefore(s[base])) --base;
        if (!isBlank(s[base]) ||
            !std::all_of(s.begin() + static_cast<std::ptrdiff_t>(base), s.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t c) { return isBlank(c) || isMark(c); }))
            break;
        end = base;
    }
    return end;
}

}  // namespace

std::string schoolText(std::string_view text) {
    const std::u32string in = ui::decodeUtf8(text);
    std::u32string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const char32_t c = in[i];
        if (c == 0x1B || c == 0x9B) {
            i = pastEscape(in, i);
            continue;
        }
        ++i;
        if (c == U'\r') {
            out += U'\n';
            if (i < in.size() && in[i] == U'\n') ++i;
        } else if (c == U'\t') {
            out += U' ';
        } else if (c == 0x200D) {
            // Keeps an emoji sequence together (after a pictograph's presentation selector
            // too); anywhere else it is an invisible mark.
            std::size_t before = out.size();
            if (before > 0 && out[before - 1] == 0xFE0F) --before;
            if (before > 0 && isPictograph(out[before - 1]) && i < in.size() && isPictograph(in[i])) out += c;
        } else if ((c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F) || isInvisibleMark(c) ||
                   (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            continue;
        } else {
            out += c;
        }
    }
    // Blanks go from the start, and the marks among them, which have no letter to sit on.
    std::size_t begin = 0;
    while (begin < out.size() && (isBlank(out[begin]) || isMark(out[begin]))) ++begin;
    const std::size_t end = endWithoutBlanks(out, begin, out.size());
    std::u32string kept = out.substr(begin, end - begin);
    if (kept.size() > kMaxSchoolTextLength) {
        // Counted in characters as the student sees them, so no emoji or accent is cut apart.
        // A character is a few code points; one of hundreds (marks piled on a letter) is cut
        // where the look ends.
        const std::size_t look = std::min(kept.size(), kMaxSchoolTextLength * 4);
        const std::vector<std::size_t> stops = ui::characterBoundaries(ui::encodeUtf8(kept.substr(0, look)));
        std::optional<std::size_t> cut;
        if (stops.size() > kMaxSchoolTextLength + 1) {
            const std::size_t units = stops[kMaxSchoolTextLength - 1];  // UTF-16 offset of the last one kept
            std::size_t at = 0;
            for (std::size_t u = 0; at < look && u < units; ++at) u += kept[at] >= 0x10000 ? 2 : 1;
            cut = at;
        } else if (look < kept.size()) {
            cut = look - 1;  // characters of hundreds of marks each
        }
        if (cut) {
            kept.resize(*cut);
            kept += U'…';
        }
    }
    return ui::encodeUtf8(kept);
}

std::string schoolTextOr(std::string_view text, const std::string& otherwise) {
    std::string shown = schoolText(text);
    return shown.empty() ? otherwise : shown;
}

void showAlert(const std::string& title, const std::string& message) {
    std::make_shared<ui::AlertView>(schoolText(title), schoolText(message), nullptr, AppAlerts::kOkButton)->show();
}

namespace {

// An alert that answers its own button.
class ClosingAlert : public ui::AlertView, public ui::AlertViewDelegate {
public:
    ClosingAlert(std::string title, std::string message, std::string button, std::function<void()> closed)
        : ui::AlertView(schoolText(title), schoolText(message), nullptr, std::move(button)),
          closed_(std::move(closed)) {
        setDelegate(this);
    }
    void alertViewClickedButtonAtIndex(ui::AlertView&, int) override {
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

}  // namespace

std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed) {
    auto alert = std::make_shared<ClosingAlert>(title, message, button, std::move(closed));
    alert->show();
    return alert;
}

void showListPicture(ui::TableView& table, const char* name) {
    table.setBackgroundView(name ? std::make_shared<ui::ImageView>(ui::Image::named(name)) : nullptr);
}

void keepEmptyListPicture(ui::TableView& table, bool empty, const std::string& image, long tag,
                          std::optional<ui::Rect> centredIn) {
    auto shown = table.viewWithTag(tag);
    if (!empty) {
        if (shown) shown->removeFromSuperview();
        return;
    }
    if (shown) return;
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named(image));
    const ui::Size size = picture->image() ? picture->image()->size() : ui::Size{};
    picture->setAlpha(0.5);
    picture->setTag(tag);
    if (centredIn)
        picture->setFrame({centredIn->x() + (centredIn->width() - size.width) * 0.5,
                           centredIn->y() + (centredIn->height() - size.height) * 0.5, size.width, size.height});
    else
        picture->setFrame({(table.bounds().width() - size.width) * 0.5, (table.bounds().height() - size.height) * 0.25,
                           size.width, size.height});
    table.addSubview(picture);
}

PullToRefresh::PullToRefresh(ui::ViewController& owner, std::function<void()> load, Trigger trigger, Offline offline)
    : owner_(&owner), load_(std::move(load)), trigger_(trigger), offline_(offline) {}

void PullToRefresh::attachTo(const std::shared_ptr<ui::TableView>& table) {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double h = screen.height() - 44 - 20 - 49;
    attachTo(table, ui::Rect{0, -h, screen.width(), h});
}

void PullToRefresh::attachTo(const std::shared_ptr<ui::TableView>& table, const ui::Rect& frame) {
    table_ = table;
    header_ = std::make_shared<ZEBRefreshTableHeaderView>(frame);
    header_->setDelegate(this);
    header_->refreshLastUpdatedDate();
    table->addSubview(header_);
}

void PullToRefresh::beginLoading() {
    closing_.cancel();  // a failed load's header: this load shows in it now
    if (auto table = table_.lock()) header_->refreshLoading(*table);
}

void PullToRefresh::loadIfOnline(bool bannerOffline) {
    if (online()) {
        beginLoading();
        load_();
    } else if (bannerOffline) {
        showOfflineBanner();
    }
}

void PullToRefresh::finish() {
    closing_.cancel();
    refreshing_ = false;
    if (auto table = table_.lock()) header_->zebRefreshScrollViewDataSourceDidFinishedLoading(*table);
}

void PullToRefresh::failed(const char* text) {
    if (!header_ || header_->state() != ZEBPullRefreshLoading) {
        finish();
        return;
    }
    refreshing_ = false;
    // Held open where the student pulled, long enough to be read.
    header_->statusLabel()->setText(text);
    header_->activityView()->stopAnimating();
    closing_ = afterDelay(*this, kOfflineEnd, [](PullToRefresh& pull) { pull.finish(); });
}

void PullToRefresh::scrolled(ui::ScrollView& sv) {
    if (!header_) return;
    if (trigger_ == Trigger::OnRelease) header_->zebRefreshScrollViewDidScroll(sv);
    else if (sv.contentOffset().x == 0) header_->zebRefreshScrollViewDidEndDragging(sv);
}

void PullToRefresh::endedDragging(ui::ScrollView& sv) {
    if (header_) header_->zebRefreshScrollViewDidEndDragging(sv);
}

void PullToRefresh::zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView&) {
    closing_.cancel();
    refreshing_ = true;
    if (offline_ == Offline::Load || online()) {
        timer_ = afterDelay(*this, kLoadDelay, [](PullToRefresh& pull) { pull.load_(); });
        return;
    }
    showOfflineBanner();
    timer_ = afterDelay(*this, kOfflineEnd, [](PullToRefresh& pull) { pull.finish(); });
}

void PullToRefresh::showOfflineBanner() {
    if (auto owner = owner_.lock()) AppAlerts::showNetDisconnetAlertInView(owner->view());
}

std::optional<fnd::WallTime> PullToRefresh::zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) {
    return fnd::Clock::current().now();
}

}  // namespace screenkit
