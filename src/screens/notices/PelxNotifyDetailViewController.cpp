/*
 * Builds the rows of one notification from its record and sends the student's reply. resolveNotify
 * derives the fixed texts, options and counts from notify_, and showRows turns them into rows
 * whose closures fill the cells. A change to the record shows only after resolveNotify and then
 * reloadData, in that order. The footer button leads through sunmit to sendReceipt or sendAnswer,
 * which update the record, store it and rebuild the rows once the reply is accepted. The notify
 * type and the record's expire and multif fields steer row kinds, button state and answer format,
 * so they must agree.
 */
#include "screens/notices/PelxNotifyDetailViewController.h"

#include "app/ScreenKit.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/MainCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "screens/notices/NotifyAnswers.h"
#include "store/records/SchoolNotifyRows.h"

using notifyanswers::answerItems;

namespace {

// Hands out a reference, so the optional passed in must outlive the result; the static string
// gives absent texts something lasting to refer to.
const std::string& orEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

// Activities have no case of their own and take the default key, as would an unknown type.
const char* receiptClickKey(int type) {
    switch (type) {
    case PelxNotifyDetailViewController::kNotice: return "s_school_notice_notice_notify_to_reply";
    case PelxNotifyDetailViewController::kLecture: return "s_school_notice_notice_lecture_to_reply";
    default: return "s_school_notice_notice_exercise_to_reply";
    }
}

}  // namespace

PelxNotifyDetailViewController::PelxNotifyDetailViewController(ui::TableViewStyle style) : RowsTableScreen(style) {
    setRows({});  // one empty section until the record is resolved
}

// Narrower than isPoll: a vote whose answerinfo lists no options is still a poll for the title and
// the footer, but gets no option rows and no counts when the screen opens.
bool PelxNotifyDetailViewController::hasOptions() const {
    if (notifyType_ == kSurvey) return true;
    if (notifyType_ != kVote) return false;
    return notifyanswers::listsOptions(orEmpty(notify_.answerinfo));
}

// Only the exact title tells an evaluation from an ordinary notice, and the same title on another
// type does not count.
bool PelxNotifyDetailViewController::isEvaluation() const {
    return notifyType_ == kNotice && orEmpty(notify_.title) == kEvaluationTitle;
}

std::int64_t PelxNotifyDetailViewController::notifyId() const { return notifyanswers::notifyId(notify_); }

void PelxNotifyDetailViewController::viewDidLoad() {
    RowsTableScreen::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(pelxBackgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setSeparatorColor(pelxThemeColor());
    setTitle(orEmpty(notify_.spname));
    resolveNotify();
    table->reloadData();
    // The rows above already show the counts kept in the record; this fetch replaces them later
    // and is made only for an answered poll with options.
    if (hasOptions() && notify_.expire == 1) loadCounts();
}

void PelxNotifyDetailViewController::resolveNotify() {
    const SchoolNotifyXMPP& r = notify_;
    // Both times travel as one row text, such as "8:00|9:00", which heightParams splits again. The
    // bar is there even when a time is absent.
    const std::string times = orEmpty(r.begintime) + "|" + orEmpty(r.endtime);
    // The order of these texts is a contract with rowKind, which names each row by its position
    // alone. Adding or moving an entry here needs the same change there.
    switch (notifyType_) {
    case kNotice: dataSource_ = {orEmpty(r.title), orEmpty(r.source), times, orEmpty(r.content)}; break;
    case kSurvey:
    case kVote: dataSource_ = {orEmpty(r.title), times, orEmpty(r.content)}; break;
    case kLecture:
    case kActivity:
        dataSource_ = {orEmpty(r.title), orEmpty(r.host), times, orEmpty(r.classroom), orEmpty(r.content)};
        break;
    default: dataSource_ = {orEmpty(r.title)}; break;
    }
    // Cleared first, so a record that no longer has options leaves no old ones behind for
    // showRows.
    selectItems_.clear();
    selectResult_.clear();
    if (hasOptions()) {
        // The reply content is read as counts only once expire is 1; until then the result list
        // stays empty and the options are choice rows.
        if (r.expire == 1) selectResult_ = answerItems(orEmpty(r.replycontent));
        selectItems_ = answerItems(orEmpty(r.answerinfo));
    }
    showRows();
}

void PelxNotifyDetailViewController::loadCounts() {
    notifyanswers::fetchCounts(
        *this, serviceHelper, notify_,
        [](PelxNotifyDetailViewController& s, std::optional<std::string> counts, const SessionToken& session) {
            // The store is tied to the session handed to this callback. takeCounts works on the
            // screen's own record, so the rebuild that follows reads what it left there.
            notifyanswers::takeCounts(SessionStore(s.m_dbSingleton, session), s.notify_, counts);
            s.resolveNotify();
            s.tableView()->reloadData();
        });
}

int PelxNotifyDetailViewController::rowKind(int row) const {
    if (row == 0) return PelxNotifyCell::kTitle;
    // Rows past the fixed texts are options. A survey has three fixed rows, so with four options
    // rows 0 to 2 are title, time and content, and rows 3 to 6 are the options.
    if (row >= static_cast<int>(dataSource_.size())) {
        if (!isPoll()) return -1;
        return notify_.expire == 1 ? PelxNotifyCell::kResult : PelxNotifyCell::kChoice;
    }
    switch (notifyType_) {
    case kNotice:
        return row == 1 ? PelxNotifyCell::kSource : row == 2 ? PelxNotifyCell::kTime : PelxNotifyCell::kContent;
    case kSurvey:
    case kVote: return row == 1 ? PelxNotifyCell::kTime : PelxNotifyCell::kContent;
    case kLecture:
    case kActivity:
        switch (row) {
        case 1: return notifyType_ == kLecture ? PelxNotifyCell::kSpeaker : PelxNotifyCell::kHost;
        case 2: return PelxNotifyCell::kTime;
        case 3: return PelxNotifyCell::kPlace;
        default: return PelxNotifyCell::kContent;
        }
    default: return -1;
    }
}

PelxNotifyCell::Params PelxNotifyDetailViewController::heightParams(int row) const {
    const int kind = rowKind(row);
    // Meaningful only for option rows: row 4 after three fixed rows gives option 1. For a fixed
    // row the unsigned subtraction wraps to a huge number, which the fixed cases never use.
    const std::size_t option = static_cast<std::size_t>(row) - dataSource_.size();
    switch (kind) {
    case PelxNotifyCell::kTitle: return {{"top", dataSource_[0]}};
    case PelxNotifyCell::kSource: return {{"origin", dataSource_[static_cast<std::size_t>(row)]}};
    case PelxNotifyCell::kSpeaker: return {{"speaker", dataSource_[static_cast<std::size_t>(row)]}};
    case PelxNotifyCell::kHost: return {{"host", dataSource_[static_cast<std::size_t>(row)]}};
    case PelxNotifyCell::kPlace: return {{"location", dataSource_[static_cast<std::size_t>(row)]}};
    case PelxNotifyCell::kContent: return {{"info", dataSource_[static_cast<std::size_t>(row)]}};
    case PelxNotifyCell::kTime: {
        const auto parts = fnd::split(dataSource_[static_cast<std::size_t>(row)], "|");
        PelxNotifyCell::Params p{{"startTime", parts[0]}};
        // A notice shows only when it starts.
        if (notifyType_ != kNotice && parts.size() > 1) p["endTime"] = parts[1];
        return p;
    }
    case PelxNotifyCell::kChoice: return {{"selectItemTitle", selectItems_[option]}};
    case PelxNotifyCell::kResult: return {{"selectResultItemTitle", selectItems_[option]}};
    default: return {};
    }
}

void PelxNotifyDetailViewController::showRows() {
    // Every kind shares one reuse identifier, so a cell may come back from a row of another kind;
    // configure has to reset what would carry over.
    const auto notifyCell = [](ui::TableView& table) -> ui::TableViewCellPtr {
        if (auto cell = table.dequeueReusableCellWithIdentifier(PelxNotifyCell::kIdentifier)) return cell;
        return std::make_shared<PelxNotifyCell>();
    };
    // The sum of all counts is the common denominator of the result bars. Counts "3" and "1" give
    // 4, so the first option's share is 75%.
    std::int64_t total = 0;
    for (const auto& count : selectResult_) total += fnd::leadingInteger(count);
    std::vector<ui::Row> rows;
    const int count = static_cast<int>(dataSource_.size() + (isPoll() ? selectItems_.size() : 0));
    for (int row = 0; row < count; ++row) {
        const int kind = rowKind(row);
        auto params = heightParams(row);
        // A row without a known kind gets a fixed 50 points, since the cell class has no measure
        // for it.
        const double height = kind < 0 ? 50.0 : PelxNotifyCell::GetCellHeightForTypeAndParams(kind, params);
        // Kind, params and total are frozen in the closure, while option texts and marks are read
        // from the members when the cell is filled. New texts or counts therefore need showRows
        // again, but a changed mark needs only a table reload.
        rows.push_back({.kind = notifyCell,
                        .height = height,
                        .configure = ui::cellAs<PelxNotifyCell>(
                            [this, row, kind, params = std::move(params), total](PelxNotifyCell& cell) {
                                cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                                configure(cell, row, kind, params, total);
                            })});
    }
    setRows(std::move(rows));
}

void PelxNotifyDetailViewController::configure(PelxNotifyCell& cell, int row, int kind, const PelxNotifyCell::Params& p,
                                               std::int64_t total) {
    cell.cellType = kind;
    cell.notifyType = notifyType_;
    // A reused cell may still hold the tap handler of a choice row; only the choice case below
    // sets a new one.
    cell.block = nullptr;
    // A missing key gives an empty text, which also wipes the old value of a reused cell, such as
    // the end time when the row belongs to a notice.
    const auto value = [&p](const char* key) {
        const auto it = p.find(key);
        return it == p.end() ? std::string() : it->second;
    };
    switch (cell.cellType) {
    case PelxNotifyCell::kTitle:
        cell.title = dataSource_[0];
        // The poll test matters because multif has a second use: on notices, lectures and
        // activities it holds the receipt state (3 open, 4 sent).
        cell.multif = isPoll() && notify_.multif == 1;
        break;
    case PelxNotifyCell::kSource: cell.origin = value("origin"); break;
    case PelxNotifyCell::kSpeaker: cell.speaker = value("speaker"); break;
    case PelxNotifyCell::kHost: cell.host = value("host"); break;
    case PelxNotifyCell::kPlace: cell.location = value("location"); break;
    case PelxNotifyCell::kContent: cell.info = value("info"); break;
    case PelxNotifyCell::kTime:
        cell.startTime = value("startTime");
        cell.endTime = value("endTime");
        break;
    case PelxNotifyCell::kChoice: {
        const auto i = static_cast<std::int64_t>(row) - static_cast<std::int64_t>(dataSource_.size());
        cell.selectItemIndex = i;
        cell.selectItemTitle = selectItems_[static_cast<std::size_t>(i)];
        // An option never tapped has no entry in the map and counts as unmarked.
        const auto mark = mySelected_.find(i);
        cell.checked = mark != mySelected_.end() && mark->second;
        // The handler keeps its own option index and ignores the one the cell passes; only the
        // shown state comes from the cell.
        cell.block = screenkit::bound(
            *this, [i](PelxNotifyDetailViewController& s, std::int64_t, bool shown) { s.choiceTapped(i, shown); });
        break;
    }
    case PelxNotifyCell::kResult: {
        const auto i = static_cast<std::size_t>(row) - dataSource_.size();
        cell.selectResultItemIndex = static_cast<std::int64_t>(i);
        cell.selectResultItemTitle = selectItems_[i];
        // There may be fewer counts than options; an option without one shows 0.
        cell.selectResultItemValue = i < selectResult_.size() ? fnd::leadingInteger(selectResult_[i]) : 0;
        // With no votes at all the total becomes 1, so the cell never gets a zero to divide by.
        cell.selectResultItemTotalVote = total == 0 ? 1 : total;
        break;
    }
    default: break;
    }
    cell.setNeedsLayout();
}

// With several answers allowed, a tap flips the mark the cell showed. Otherwise the options act
// like radio buttons: with option 0 marked, tapping 2 leaves 0 false and 2 true, and tapping 2
// again returns early, so a choice can be moved but not withdrawn.
void PelxNotifyDetailViewController::choiceTapped(std::int64_t index, bool shown) {
    if (notify_.multif == 1) {
        mySelected_[index] = !shown;
    } else {
        const auto mark = mySelected_.find(index);
        if (mark != mySelected_.end() && mark->second) return;
        for (auto& [key, marked] : mySelected_) marked = false;
        mySelected_[index] = true;
    }
    tableView()->reloadData();
}

std::optional<double> PelxNotifyDetailViewController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

ui::ViewPtr PelxNotifyDetailViewController::tableViewViewForFooterInSection(ui::TableView& table, int) {
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, table.bounds().width(), 40});
    auto button = std::make_shared<ui::Button>(ui::Rect{5, 9, 310, 31});
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateNormal);
    const auto lightGray = ui::Color::white(2.0 / 3);
    button->setTitleColorForState(lightGray, ui::ControlStateHighlighted);
    // Disabled looks the same as pressed, in title colour and background alike.
    button->setTitleColorForState(lightGray, ui::ControlStateDisabled);
    button->setBackgroundImageForState(ui::Image::named("notify_vote_submit_btn_normal.png"), ui::ControlStateNormal);
    const auto pressed = ui::Image::named("notify_vote_submit_btn_pressed.png");
    button->setBackgroundImageForState(pressed, ui::ControlStateHighlighted);
    button->setBackgroundImageForState(pressed, ui::ControlStateDisabled);
    std::string title;
    bool enabled = false;
    if (isEvaluation()) {
        title = kEvaluationButton;
        // 3 means the receipt is still to be sent; sendReceipt sets 4, and the next footer comes
        // up disabled.
        enabled = notify_.multif == 3;
    } else if (isPoll()) {
        title = notify_.expire == 1 ? kSubmittedButton : kSubmitButton;
        enabled = notify_.expire != 1;
    } else {
        title = kReadButton;
        enabled = notify_.multif == 3;
    }
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setEnabled(enabled);
    button->addTarget(
        this, [this](ui::Control& c) { sunmit(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
    footer->addSubview(button);
    // Each call makes a new button, so code that finishes later must go through this member to
    // reach the one now on screen.
    footerButton_ = button;
    return footer;
}

void PelxNotifyDetailViewController::sunmit(ui::Button& button) {
    if (!screenkit::online()) return;
    switch (notifyType_) {
    case kNotice:
    case kLecture:
    case kActivity:
        // An evaluation only posts the jump; no receipt goes out and the record stays as it was.
        if (isEvaluation()) {
            fnd::NotificationCenter::defaultCenter().post(notification::kEvaluationJump);
            return;
        }
        sendReceipt(button);
        return;
    case kSurvey:
    case kVote: sendAnswer(button); return;
    default: return;
    }
}

void PelxNotifyDetailViewController::sendReceipt(ui::Button& button) {
    button.setEnabled(false);  // one receipt at a time
    m_dbSingleton->saveClickNumByKey(receiptClickKey(notifyType_));
    const auto id = notifyId();
    auto facade = serviceHelper;
    // Taken now: an answer that comes after a logout belongs to a student who has gone, and
    // nothing of it is written or shown.
    const SessionStore store(m_dbSingleton, facade->sessionToken());
    ui::Weak<PelxNotifyDetailViewController> self(this);
    // The background step holds just the id and the facade, never the screen. The second step
    // carries a copy of the record in case the screen is gone by then.
    screenkit::inBackground(
        [id, facade] { return facade->main().savePelxSmsRecvVlause(id, std::string(kReceiptAnswer)); },
        [self, store, sent = notify_](const Reply<void>& answered) mutable {
            if (!store.current()) return;
            auto s = self.lock();
            if (!answered) {
                if (!s) return;
                screenkit::tell(answered, notifyanswers::kAnswerFailed);
                // The footer may have been rebuilt during the call, so the current button is
                // enabled again rather than the one that was tapped.
                if (s->footerButton_) s->footerButton_->setEnabled(true);
                return;
            }
            // The school has the receipt: it is stored even when the student has left the screen.
            SchoolNotifyXMPP& record = s ? s->notify_ : sent;
            // Written through the reference, these reach the live record if the screen exists, and
            // resolveNotify below then sees them.
            record.expire = 1;
            record.multif = 4;
            store.updateSchoolNotifyTable(record);
            if (!s) return;
            s->resolveNotify();
            s->tableView()->reloadData();
        });
}

void PelxNotifyDetailViewController::sendAnswer(ui::Button& button) {
    m_dbSingleton->saveClickNumByKey(notifyType_ == kSurvey ? "s_school_notice_notice_survey_to_reply"
                                                            : "s_school_notice_notice_vote_to_reply");
    std::string answer;
    // Answers number the options from 1. A single choice at index 2 sends "3"; several choices at
    // indexes 0 and 2 send "1#3#", with a "#" after each number, the last included.
    if (notify_.multif == 0) {
        for (const auto& [key, marked] : mySelected_)
            if (marked) {
                answer = std::to_string(key + 1);
                break;
            }
    } else if (notify_.multif == 1) {
        for (const auto& [key, marked] : mySelected_) {
            m_dbSingleton->saveClickNumByKey("s_school_notice_reply_choice_send");
            if (marked) answer += std::to_string(key + 1) + "#";
        }
    }
    if (answer.empty()) {
        screenkit::showAlert(kNoticeTitle, kNothingChosen);
        return;
    }
    const bool accepted = screenkit::sendOnce(button, [&] {
        return screenkit::tell(
            screenkit::underOverlay(*this, kSubmitting,
                                    [&] { return serviceHelper->main().savePelxSmsRecvVlause(notifyId(), answer); }),
            notifyanswers::kAnswerFailed);
    });
    // After a failure the record, the store and the student's marks are untouched, so the same
    // answer can be sent again.
    if (!accepted) return;
    // The record is marked before it is stored and before the rows are rebuilt, as both read it.
    // The counts are asked for last, and their arrival redraws the table once more.
    notifyanswers::markAnswered(notify_);
    m_dbSingleton->updateSchoolNotifyTable(notify_);
    resolveNotify();
    tableView()->reloadData();
    loadCounts();
}
