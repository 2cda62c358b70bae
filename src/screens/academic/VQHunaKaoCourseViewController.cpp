#include "screens/academic/VQHunaKaoCourseViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

using academic::fill;
using academic::shown;

VQHunaKaoCourseViewController::VQHunaKaoCourseViewController()
    : refresh_(*this, [this] { loadHKHeaderData(); }, screenkit::PullToRefresh::Trigger::OnRelease) {}

void VQHunaKaoCourseViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = screenkit::addList(*this, this, this);
    refresh_.attachTo(table_);
    courseArray_.clear();
    footer_.make(*this, table_->bounds().width(), [](VQHunaKaoCourseViewController& s) { s.moreDataClick(); });
    pagenow_ = 1;
}

void VQHunaKaoCourseViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Also on the way back from the reason screen: the list as the school now has it.
    refresh_.loadIfOnline(false);
}

void VQHunaKaoCourseViewController::loadHKHeaderData() {
    // The page number changes only when a first page is applied: a load that brings nothing
    // leaves the rows, and the next page after them, as they were.
    const unsigned generation = ++firstPages_;
    ++pageLoads_;
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this,
        [facade, xnxq = xnxqStr_, cjid = hdId_, kcmc = courseNameStr_, dmmc = stateNameStr_] {
            return facade->Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(xnxq, cjid, kcmc, dmmc, 1, DeferralPage::kPageSize);
        },
        [generation](VQHunaKaoCourseViewController& self, std::optional<std::string> text) {
            --self.pageLoads_;
            // A deletion answered meanwhile has given the newer first page.
            if (generation == self.firstPages_ && text && !text->empty()) self.reloadData(text);
            self.finishRefiresh();
            self.table_->reloadData();
        }, screenkit::Indicator::Shown);
}

void VQHunaKaoCourseViewController::reloadData(const std::optional<std::string>& text, bool afterDelete) {
    const auto answer = academic::Answer::read(text);
    if (!answer.succeeded() && afterDelete) {
        // The list stays as the student saw it, with the school's reason.
        serviceHelper->showResultShowMessage("提示", sendingOutcome(text).message);
        return;
    }
    if (!answer.hasHeader()) {
        serviceHelper->showResultShowMessage("提示", kLoadFailed);
        return;
    }
    courseArray_.clear();
    pagenow_ = 1;
    footer_.showMore();
    if (answer.succeeded())
        if (auto page = readDeferralPage(*answer.document)) courseArray_ = std::move(page->rows);
    table_->reloadData();
    if (!courseArray_.empty()) applyPageRule(courseArray_.size());
}

void VQHunaKaoCourseViewController::applyPageRule(std::size_t rows) {
    if (rows < static_cast<std::size_t>(DeferralPage::kPageSize)) {
        footer_.showEnded();
        return;
    }
    table_->setTableFooterView(footer_.button());
    ++pagenow_;
}

void VQHunaKaoCourseViewController::moreDataClick() {
    // One page at a time, and none while a first page is on its way: it would follow rows
    // about to be replaced.
    if (footer_.ended() || loadingMore_ || pageLoads_ > 0) return;
    loadingMore_ = true;
    const unsigned generation = firstPages_;
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this,
        [facade, xnxq = xnxqStr_, cjid = hdId_, kcmc = courseNameStr_, dmmc = stateNameStr_, page = pagenow_] {
            return facade->Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(xnxq, cjid, kcmc, dmmc, page,
                                                                     DeferralPage::kPageSize);
        },
        [generation](VQHunaKaoCourseViewController& self, std::optional<std::string> text) {
            self.loadingMore_ = false;
            // A first page loaded meanwhile replaced the list this page would extend.
            if (generation != self.firstPages_ || !text || text->empty()) return;
            const auto answer = academic::Answer::read(text);
            if (!answer.hasHeader()) {
                self.serviceHelper->showResultShowMessage("提示", kLoadFailed);
            } else if (!answer.succeeded()) {
                self.footer_.showEnded();
            } else if (auto page = readDeferralPage(*answer.document); page && !page->rows.empty()) {
                self.courseArray_.insert(self.courseArray_.end(), page->rows.begin(), page->rows.end());
                self.table_->reloadData();
                self.applyPageRule(page->rows.size());
            }
        }, screenkit::Indicator::Shown);
}

int VQHunaKaoCourseViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(courseArray_.size());
}

ui::TableViewCellPtr VQHunaKaoCourseViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<VQHuanKaoCourseCell>(table.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<VQHuanKaoCourseCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(ui::Color::clear());
    const DeferralCourseRow& row = courseArray_[static_cast<std::size_t>(ip.row)];
    for (int i = 1; i <= 3; ++i) cell->iconsImageView(i)->setImage(ui::Image::named("xkjiaofeizhuangtai.png"));
    cell->titleLabel()->setText(row.kcmc);
    cell->contentLabel(1)->setText(fill("考试方式:%@", {row.ksfs}));
    cell->contentLabel(2)->setText(fill("成绩标识:%@", {row.cjbs}));
    cell->contentLabel(3)->setText(fill("缓考原因:%@", {shown(row.hkyy)}));
    return cell;
}

void VQHunaKaoCourseViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<int>(courseArray_.size())) return;
    const DeferralCourseRow& row = courseArray_[static_cast<std::size_t>(ip.row)];
    if (stateId_ == kApplyCode) {
        auto reason = std::make_shared<VQHuanKaoResonViewController>();
        reason->setKsqIDStr(row.ksqid);
        reason->setTitle(kReasonTitle);
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(reason, true);
    } else if (stateId_ == kOnRecordCode) {
        auto alert = std::make_shared<ui::AlertView>(row.kcmc, shown(row.hkyy), this, kCancel,
                                                     std::vector<std::string>{kSend, kDelete});
        alert->setTag(kAlertTagBase + ip.row);
        rowAlert_ = alert;
        alertRow_ = row;
        alert->show();
    }
}

void VQHunaKaoCourseViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert != rowAlert_.lock().get()) return;
    // The row the alert was opened for, whatever the list holds now.
    const auto row = std::exchange(alertRow_, std::nullopt);
    rowAlert_.reset();
    if (!row) return;
    if (buttonIndex == 1) sendOn(*row);
    else if (buttonIndex == 2) remove(*row);
}

void VQHunaKaoCourseViewController::sendOn(const DeferralCourseRow& row) {
    const auto text = screenkit::underOverlay(
        *this, [&] { return serviceHelper->Hkdq_TjsqOfksqidHkyy(shown(row.ksqid), shown(row.hkyy)); });
    serviceHelper->showResultShowMessage("提示", sendingOutcome(text).message);
}

void VQHunaKaoCourseViewController::remove(const DeferralCourseRow& row) {
    const auto keepAlive = screenkit::keepAlive(*this);
    ++firstPages_;
    ++pageLoads_;
    const auto text = screenkit::underOverlay(*this, [&] {
        return serviceHelper->Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
            shown(row.ksqid), shown(row.xnxq), shown(row.hkyy), stateNameStr_, courseNameStr_, hdId_, 1,
            DeferralPage::kPageSize);
    });
    --pageLoads_;
    reloadData(text, true);
}

SendingOutcome sendingOutcome(const std::optional<std::string>& text) {
    const auto answer = academic::Answer::read(text);
    if (answer.succeeded()) return {true, answer.str()};
    // A refusal is said in the school's words, like a refused deletion.
    const std::string reason = answer.hasHeader() ? answer.errorMsg() : std::string();
    return {false, reason.empty() ? VQHunaKaoCourseViewController::kSendFailed : reason};
}

// ---- the row card

VQHuanKaoCourseCell::VQHuanKaoCourseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    bgView_ = std::make_shared<ui::View>();
    bgView_->setBackgroundColor(ui::Color::white());
    bgView_->layer().cornerRadius = 5;
    bgView_->setClipsToBounds(true);
    contentView()->addSubview(bgView_);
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
    ui::TableViewCell::layoutSubviews();
    const ui::Rect c = contentView()->bounds();
    bgView_->setFrame({8, 3, c.width() - 16, c.height() - 6});
    const ui::Rect card = bgView_->bounds();
    bgImageView_->setFrame(card);
    titleLabel_->setFrame({8, 3, c.width() - 16, 15});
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
    textView_->becomeFirstResponder();

    auto send = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 40});
    send->setTitleForState(std::string(kSend), ui::ControlStateNormal);
    send->titleLabel()->setFont(ui::Font::systemFont(15));
    send->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateNormal);
    send->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
    send->addTarget(this, [this](ui::Control&) { editMsgDetails(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(send));
    view()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(this, [this](ui::GestureRecognizer&) { tapDismiss(); }));
}

void VQHuanKaoResonViewController::tapDismiss() { view()->endEditing(true); }

void VQHuanKaoResonViewController::editMsgDetails() {
    // Blanks alone are a reason; only nothing at all is refused.
    if (textView_->text().empty()) {
        textView_->becomeFirstResponder();
        serviceHelper->showResultShowMessage("提示", kEmptyReason);
        return;
    }
    const auto text = screenkit::underOverlay(
        *this, [&] { return serviceHelper->Hkdq_TjsqOfksqidHkyy(ksqIDStr_, textView_->text()); });
    const auto outcome = sendingOutcome(text);
    serviceHelper->showResultShowMessage("提示", outcome.message);
    if (outcome.sent) backUp();
}
