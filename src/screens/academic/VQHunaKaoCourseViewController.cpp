/*
 * Shows course rows page by page and lets the student act on them. The pager asks through
 * fetcher() and brings each answer to reloadData(), which fills items() and redraws; a pull or an
 * appearance asks for page 1, the footer for the next. A tap depends on stateId_: it opens the
 * reason screen, or an alert that sends the row on or deletes it. Both ways of sending use the
 * same school call and sendingOutcome(). viewDidLoad() has to make the pager and footer before
 * anything loads.
 */
#include "screens/academic/VQHunaKaoCourseViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/DeferralCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

using academic::fill;
using academic::shown;

namespace {

// What a failed sending on or deletion tells: the school's reason, or kSendFailed when it
// gave none.
template <class T>
std::string sendingFailure(const Reply<T>& reply) {
    return screenkit::failureText(reply, {"提示", "", VQHunaKaoCourseViewController::kSendFailed});
}

// The school's no to a page (its own, with a header) is a page without rows: a next page
// refused ends the list there; a first page refused empties it, and the next tap asks for
// page 1 again.
Reply<Page<DeferralCourseRow>> emptyWhenRefused(Reply<Page<DeferralCourseRow>> page, screenkit::PageAsk ask) {
    // A refusal for the missing header is passed on unchanged, as are good pages and missing
    // answers, so that headerMissing() can still recognise it in reloadData().
    if (page.refused() && !page.refusedWith(kNoResultHeader))
        return Page<DeferralCourseRow>{{}, ask == screenkit::PageAsk::First, {}};
    return page;
}

// A page that came without its header, or as a text that is no document.
template <class T>
bool headerMissing(const Reply<T>& reply) {
    return reply.refusedWith(kNoResultHeader) || reply.noAnswer() == NoAnswer::NotADocument;
}

}  // namespace

VQHunaKaoCourseViewController::VQHunaKaoCourseViewController()
    : refresh_(
          *this, [this] { loadHKHeaderData(); }, screenkit::PullToRefresh::Trigger::OnRelease) {
    // Sets every text anew, so a reused card shows nothing of its former row.
    setConfigure([](VQHuanKaoCourseCell& cell, const DeferralCourseRow& row, int) {
        cell.setBackgroundColor(ui::Color::clear());
        for (int i = 1; i <= 3; ++i) cell.iconsImageView(i)->setImage(ui::Image::named("xkjiaofeizhuangtai.png"));
        cell.titleLabel()->setText(row.kcmc);
        cell.contentLabel(1)->setText(fill("考试方式:%@", {row.ksfs}));
        cell.contentLabel(2)->setText(fill("成绩标识:%@", {row.cjbs}));
        cell.contentLabel(3)->setText(fill("缓考原因:%@", {shown(row.hkyy)}));
    });
    setRowHeight(kRowHeight);
    setTap([this](const DeferralCourseRow& row, int position) { tapRow(row, position); });
}

void VQHunaKaoCourseViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = screenkit::addList(*this, this, this);
    refresh_.attachTo(table_);
    items().clear();
    footer_.make(*this, table_->bounds().width(), [](VQHunaKaoCourseViewController& s) { s.moreDataClick(); });
    pager_.make(*this, [](VQHunaKaoCourseViewController& s, screenkit::PageAsk ask,
                          const Reply<Page<DeferralCourseRow>>& page) { s.reloadData(ask, page); });
}

void VQHunaKaoCourseViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Also on the way back from the reason screen: the list as the school now has it.
    refresh_.loadIfOnline(false);
}

// Builds the call for one page from copies of the query values, so the request does not read the
// screen's fields while it runs. The return type is deduced, so this definition has to stay above
// loadHKHeaderData() and moreDataClick(), which use it.
auto VQHunaKaoCourseViewController::fetcher(screenkit::PageAsk ask) const {
    return [facade = serviceHelper, xnxq = xnxqStr_, cjid = hdId_, kcmc = courseNameStr_, dmmc = stateNameStr_,
            ask](int page) {
        return emptyWhenRefused(facade->deferral().Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(
                                    xnxq, cjid, kcmc, dmmc, page, DeferralPage::kPageSize),
                                ask);
    };
}

void VQHunaKaoCourseViewController::loadHKHeaderData() { pager_.refresh(fetcher(screenkit::PageAsk::First)); }

void VQHunaKaoCourseViewController::reloadData(screenkit::PageAsk ask, const Reply<Page<DeferralCourseRow>>& page) {
    // A pull asks for page 1 only, so a next page has no refresh to end.
    if (ask == screenkit::PageAsk::First) finishRefiresh();
    // Nothing at all says nothing; the rows stay, and the footer offers the page again.
    if (headerMissing(page)) screenkit::showAlert("提示", kLoadFailed);
    // A first page replaces the rows, even when it has none; a later one is added behind them. A
    // failed reply skips all this and leaves rows and footer alone.
    if (page) {
        if (ask == screenkit::PageAsk::First) items() = page->rows;
        else items().insert(items().end(), page->rows.begin(), page->rows.end());
        // The footer comes with the first full page and stays.
        if (page->rows.size() >= static_cast<std::size_t>(DeferralPage::kPageSize))
            table_->setTableFooterView(footer_.button());
    }
    table_->reloadData();
}

void VQHunaKaoCourseViewController::moreDataClick() { pager_.next(fetcher(screenkit::PageAsk::Next)); }

// The state code belongs to the whole query, so all rows of one list react alike; with any other
// code a tap does nothing.
void VQHunaKaoCourseViewController::tapRow(const DeferralCourseRow& row, int position) {
    if (stateId_ == kApplyCode) {
        auto reason = std::make_shared<VQHuanKaoResonViewController>();
        reason->setKsqIDStr(row.ksqid);
        reason->setTitle(kReasonTitle);
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(reason, true);
    } else if (stateId_ == kOnRecordCode) {
        // The cancel button counts as index 0, so kSend comes back as 1 and kDelete as 2 in
        // alertViewClickedButtonAtIndex().
        auto alert = std::make_shared<ui::AlertView>(screenkit::schoolText(row.kcmc),
                                                     screenkit::schoolText(shown(row.hkyy)), this, kCancel,
                                                     std::vector<std::string>{kSend, kDelete});
        alert->setTag(kAlertTagBase + position);
        rowAlert_ = alert;
        alertRow_ = row;
        alert->show();
    }
}

void VQHunaKaoCourseViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Only the alert opened last for a row counts; a click from any other ends here.
    if (&alert != rowAlert_.lock().get()) return;
    // The row the alert was opened for, whatever the list holds now.
    const auto row = std::exchange(alertRow_, std::nullopt);
    // Both members are cleared before the school is called, so a repeated click finds no row to
    // act on.
    rowAlert_.reset();
    if (!row) return;
    if (buttonIndex == 1) sendOn(*row);
    else if (buttonIndex == 2) remove(*row);
}

// Sends the row on with the reason it already carries. The list is not reloaded afterwards, so its
// rows stay as they are until the next load.
void VQHunaKaoCourseViewController::sendOn(const DeferralCourseRow& row) {
    const auto message = screenkit::underOverlay(
        *this, [&] { return serviceHelper->deferral().Hkdq_TjsqOfksqidHkyy(shown(row.ksqid), shown(row.hkyy)); });
    screenkit::showAlert("提示", sendingOutcome(message).message);
}

void VQHunaKaoCourseViewController::remove(const DeferralCourseRow& row) {
    // Holds the screen through the overlay call, since deleted() still needs it afterwards.
    const auto keepAlive = screenkit::keepAlive(*this);
    // The deletion answers the first page: what is on its way would follow rows it replaces.
    pager_.drop();
    // The load behind this refresh has just been dropped, so the refresh is ended here and not
    // left to reloadData().
    if (refresh_.isRefreshing()) finishRefiresh();
    const auto page = screenkit::underOverlay(*this, [&] {
        // Carries the same state, course and activity as fetcher(), and page 1, because the answer
        // is the list to show next. The term is the row's own, not the query's.
        return serviceHelper->deferral().Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
            shown(row.ksqid), shown(row.xnxq), shown(row.hkyy), stateNameStr_, courseNameStr_, hdId_, 1,
            DeferralPage::kPageSize);
    });
    deleted(page);
}

// A good answer goes through the pager and not straight into items(), so that the paging also
// starts over from page 1.
void VQHunaKaoCourseViewController::deleted(const Reply<Page<DeferralCourseRow>>& page) {
    // A deletion that failed leaves the list as the student saw it, with the school's reason.
    if (!page) screenkit::showAlert("提示", sendingFailure(page));
    else pager_.tookFirst(page);
}

// Turns a reply into a flag and a text to show. sendOn() uses the text alone; editMsgDetails()
// also leaves its screen by the flag.
SendingOutcome sendingOutcome(const Reply<std::string>& message) {
    if (message) return {true, *message};
    // A refusal is said in the school's words, like a refused deletion.
    return {false, sendingFailure(message)};
}

// ---- the row card

VQHuanKaoCourseCell::VQHuanKaoCourseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // The parts get no frames here; layoutSubviews() places them once the cell's width is known.
    bgView_ = std::make_shared<ui::View>();
    bgView_->setBackgroundColor(ui::Color::white());
    bgView_->layer().cornerRadius = 5;
    bgView_->setClipsToBounds(true);
    contentView()->addSubview(bgView_);
    // Added before the labels and icons so that it lies behind them.
    bgImageView_ = std::make_shared<ui::ImageView>();
    bgView_->addSubview(bgImageView_);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(14));
    bgView_->addSubview(titleLabel_);
    for (int i = 0; i < 3; ++i) {
        icons_[i] = std::make_shared<ui::ImageView>();
        bgView_->addSubview(icons_[i]);
        labels_[i] = std::make_shared<ui::Label>();
        labels_[i]->setFont(ui::Font::systemFont(13));
        bgView_->addSubview(labels_[i]);
    }
    submitImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("chenjidan1.png"));
    bgView_->addSubview(submitImageView_);
}

void VQHuanKaoCourseCell::layoutSubviews() {
    // The base layout comes first because it settles the size of contentView(), from which the
    // frames below are worked out.
    ui::TableViewCell::layoutSubviews();
    const ui::Rect c = contentView()->bounds();
    bgView_->setFrame({8, 3, c.width() - 16, c.height() - 6});
    const ui::Rect card = bgView_->bounds();
    bgImageView_->setFrame(card);
    titleLabel_->setFrame({8, 3, c.width() - 16, 15});
    // Three lines, 20 apart, with tops at 22, 42 and 62. With a content width of 320 the card is
    // 304 wide and the texts run from 28 to 284, just where the picture at the right begins.
    for (int i = 0; i < 3; ++i) {
        icons_[i]->setFrame({8, 22.0 + 20 * i, 12, 12});
        labels_[i]->setFrame({28, 22.0 + 20 * i, card.width() - 48, 12});
    }
    submitImageView_->setFrame({card.width() - 20, (card.height() - 15) / 2, 15, 15});
}

// ---- the reason screen

void VQHuanKaoResonViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    const double w = view()->bounds().width();
    auto prompt = std::make_shared<ui::Label>(ui::Rect{15, 5, w - 30, 20});
    prompt->setText(kPrompt);
    prompt->setTextColor(pelxTextCenterColor());
    prompt->setBackgroundColor(ui::Color::clear());
    prompt->setFont(ui::Font::systemFont(16));
    view()->addSubview(prompt);
    textView_ = std::make_shared<ui::TextView>(ui::Rect{15, 30, w - 30, 100});
    textView_->layer().cornerRadius = 10;
    textView_->setFont(ui::Font::systemFont(16));
    textView_->setTextColor(pelxTextHighColor());
    textView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(textView_);
    // The keyboard comes up at once; a tap on the view, wired below to tapDismiss(), puts it away
    // without sending.
    textView_->becomeFirstResponder();

    auto send = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 40});
    send->setTitleForState(std::string(kSend), ui::ControlStateNormal);
    send->titleLabel()->setFont(ui::Font::systemFont(15));
    send->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateNormal);
    send->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
    send->addTarget(
        this, [this](ui::Control&) { editMsgDetails(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(send));
    view()->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(this, [this](ui::GestureRecognizer&) { tapDismiss(); }));
}

void VQHuanKaoResonViewController::tapDismiss() { view()->endEditing(true); }

// Sends the typed reason for the request whose id tapRow() handed over. The outcome is shown
// either way, but the screen closes only after a success, so a failed sending leaves the text in
// place for another try.
void VQHuanKaoResonViewController::editMsgDetails() {
    // Blanks alone are a reason; only nothing at all is refused.
    if (textView_->text().empty()) {
        textView_->becomeFirstResponder();
        screenkit::showAlert("提示", kEmptyReason);
        return;
    }
    const auto outcome = sendingOutcome(screenkit::underOverlay(
        *this, [&] { return serviceHelper->deferral().Hkdq_TjsqOfksqidHkyy(ksqIDStr_, textView_->text()); }));
    screenkit::showAlert("提示", outcome.message);
    if (outcome.sent) backUp();
}
