#include "screens/notices/NoticeItemViewController.h"

#include <utility>

#include "app/ScreenLifetime.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "screens/notices/PelxNotifyDetailViewController.h"

const std::vector<std::string>& NoticeItemViewController::kinds() {
    static const std::vector<std::string> k(noticekinds::kNames.begin(), noticekinds::kNames.end());
    return k;
}

const std::vector<std::string>& NoticeItemViewController::clickKeys() {
    static const std::vector<std::string> k{"s_school_notice_notice_all",     "s_school_notice_notice_notify",
                                            "s_school_notice_notice_survey",  "s_school_notice_notice_vote",
                                            "s_school_notice_notice_lecture", "s_school_notice_notice_exercise"};
    return k;
}

std::optional<int> NoticeItemViewController::notifyTypeForKind(const std::string& spname) {
    // The detail's types number the kinds in their order.
    const int kind = noticekinds::indexOf(spname);
    if (kind == noticekinds::kUnknown) return std::nullopt;
    return kind;
}

NoticeItemViewController::NoticeItemViewController(std::shared_ptr<PELXWebServiceHelper> facade,
                                                   ui::TableViewStyle style)
    : RowsTableScreen(style), serviceHelper(std::move(facade)) {
    initialization();
    rows().setReuseIdentifier(NoticeCell::kNibName);
    rows().setMake([](ui::TableView& table, const std::string& identifier) {
        table.registerNibForCellReuseIdentifier(ui::Nib::of<NoticeCell>(), identifier);
        auto cell = std::dynamic_pointer_cast<NoticeCell>(table.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) cell = std::make_shared<NoticeCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    });
    rows().setConfigure([this](NoticeCell& cell, const NoticeRow* const& listed, int) {
        const NoticeRow* row = shown_ ? &shown_->withTexts(*listed) : listed;
        cell.responseImage()->setHidden(true);
        cell.msgNewImage()->setHidden(false);
        cell.setNotify(nullptr);
        cell.setNotify(row);
        if (row->receiptAsked) cell.responseImage()->setHidden(false);
        if (row->read) cell.msgNewImage()->setHidden(true);
    });
    rows().setRowHeight(NoticeCell::kRowHeight);
    // A copy: the open may reload the page, which lets go of the list the row is in.
    rows().setTap(
        [this](const NoticeRow* const& row, int) { open(NoticeRow(shown_ ? shown_->withTexts(*row) : *row)); }, false);
}

NoticeItemViewController::~NoticeItemViewController() = default;

void NoticeItemViewController::initialization() { m_dbSingleton = DBManager::sharedInstance(); }

void NoticeItemViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    table->setBackgroundColor(pelxThemeGrayBackgroundColor());
    table->setFrame({0, 0, screen.width(), screen.height() - 20 - 49 - 44 - 41});
    table->setDelegate(this);
    table->setDataSource(this);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    const ui::Rect f = table->frame();
    pull_.attachTo(table, ui::Rect{f.minX(), -f.height(), f.width(), f.height()});

    updateNotice();
    // The appearance that loads the view follows in this same turn: the rows just read are
    // the store's then too.
    loadedThisTurn_ = true;
    screenkit::later(*this, [](NoticeItemViewController& s) { s.loadedThisTurn_ = false; });

    noticeObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kReceiveSchoolNotify,
        screenkit::bound(*this, [](NoticeItemViewController& s, const fnd::Notification&) { s.updateNotice(); }),
        fnd::Delivery::MainQueue);
}

void NoticeItemViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (std::exchange(loadedThisTurn_, false)) return;
    updateNotice();
}

void NoticeItemViewController::updateNotice() {
    auto& shown = rows().items();
    shown.clear();
    if (!notices_) notices_ = std::make_shared<StoredNotices>(m_dbSingleton);
    std::shared_ptr<StoredNotices::List> stored = notices_->listOf(serviceHelper->umcid().value_or(0));
    const auto& all = stored->rows;
    // Page 0 keeps every kind, pages 1 to 5 theirs, any other page none.
    const bool every = pageNum_ == 0;
    const int kind = pageNum_ - 1;
    if (every || (kind >= 0 && kind < static_cast<int>(noticekinds::kNames.size()))) {
        const std::size_t wanted = every ? all.size() : stored->rowsOfKind[static_cast<std::size_t>(kind)];
        shown.reserve(wanted);
        // Most recently stored first, whatever the times say.
        for (auto n = all.rbegin(); shown.size() < wanted && n != all.rend(); ++n)
            if (every || n->kind == kind) shown.push_back(&*n);
    }
    // The list read before goes once no page shows it.
    shown_ = std::move(stored);
    tableView()->reloadData();
    if (pull_.isRefreshing()) pull_.finish();
    serviceHelper->setNewSchoolMsg(0);
}

int NoticeItemViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    screenkit::keepEmptyListPicture(table, dataArray().empty(), kEmptyImage, kEmptyTag);
    return RowsTableScreen::tableViewNumberOfRowsInSection(table, section);
}

void NoticeItemViewController::open(const NoticeRow& listed) {
    m_dbSingleton->saveClickNumByKey(clickKeys()[static_cast<std::size_t>(pageNum_)]);
    // The list holds what the row shows; the detail gets the whole record, as stored now.
    std::optional<SchoolNotifyXMPP> stored = m_dbSingleton->querySchoolNotifyAtRow(serviceHelper->umcid().value_or(0),
                                                                                   listed.rowid);
    // A row deleted since the list was read (here or by another client) is gone, and so is
    // one whose place a later notification took (SQLite gives the last row's place again):
    // there is nothing to show or mark, and the page shows what the store holds now.
    const auto shows = [&](const SchoolNotifyXMPP& n) {
        return NoticeRow::of(listed.rowid, n.spname.value_or(""), n.content.value_or(""), n.title.value_or(""),
                             n.begintime.value_or(""), n.multif, n.state)
            .sameNotification(listed);
    };
    if (!stored || !shows(*stored)) {
        updateNotice();
        return;
    }
    SchoolNotifyXMPP& record = *stored;
    // Read from now on; the detail writes its copy back with this mark. The row shows it
    // from the next reload, which this write makes read the store again.
    record.state = 1;
    const std::string kind = record.spname.value_or("");
    if (const auto type = notifyTypeForKind(kind)) {
        auto detail = std::make_shared<PelxNotifyDetailViewController>(ui::TableViewStyle::Plain);
        detail->setHidesBottomBarWhenPushed(true);
        detail->setNotify(record);
        detail->setNotifyType(*type);
        // A page sits inside the tab's screen, whose stack it pushes on.
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(detail, true);
        if (*type == PelxNotifyDetailViewController::kNotice) m_dbSingleton->saveClickNumByKey(kNoticeReplyAllKey);
    }
    m_dbSingleton->updateSchoolNotifyTable(record);
}

void NoticeItemViewController::scrollViewDidScroll(ui::ScrollView& sv) { pull_.scrolled(sv); }

void NoticeItemViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    pull_.endedDragging(sv);
}
