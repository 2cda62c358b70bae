#include "screens/campus/CommonTableViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/DateFormate.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/CourseSelectionCalls.h"
#include "facade/FormatText.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ProjectCalls.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextMetrics.h"
#include "screens/campus/CommonTableCell.h"
#include "screens/campus/PhoneDial.h"
#include "store/CachedRows.h"
#include "store/SessionStore.h"
#include "store/StoreStatement.h"

using facade_detail::fillFormat;
using Source = CommonTableViewController::Source;

namespace {

constexpr double kWrapWidth = 320;
constexpr double kFooterHeight = 30;

constexpr CommonTableViewController::Mode kModes[] = {
    {lists::kSelectedCourses.name, false, Source::SelectedCourses, nullptr, 0},
    {lists::kSelectedProjects.name, false, Source::SelectedProjects, nullptr, 0},
    {"classRoom_next", false, Source::ClassroomNext, nullptr, 0},
    {"classRoom_day", false, Source::ClassroomDay, nullptr, 0},
    {"classRoom_morning", false, Source::ClassroomMorning, nullptr, 0},
    {"classRoom_afternoon", false, Source::ClassroomAfternoon, nullptr, 0},
    {"classRoom_night", false, Source::ClassroomNight, nullptr, 0},
    {"classRoom_tommrow", false, Source::ClassroomTomorrow, nullptr, 0},
    {lists::kDirectory.name, false, Source::Directory, "T_DEPTPHONE", 604800},
    {lists::kNextTermLessons.name, true, Source::NextTermLessons, "T_NEXTTERMLESSON", 2592000},
    {lists::kExams.name, true, Source::Exams, "T_EXAM", 28800},
    {lists::kMarks.name, true, Source::Marks, "T_MARK", 14400},
    {lists::kStudyState.name, true, Source::StudyState, "T_STUDYSTATE", 2592000},
    {lists::kSec.name, true, Source::Sec, "T_SEC", 14400},
};

// How a mode's rows look; an identifier that only begins with a mode's name loads like the
// mode but shows the placeholder row.
enum class RowLook { StudyState, Exam, NextTerm, Score, Sec, Classroom, Directory, Course, Project, Placeholder };

RowLook lookOf(const std::string& identifier) {
    static const std::pair<const char*, RowLook> kLooks[] = {
        {lists::kStudyState.name, RowLook::StudyState},
        {lists::kExams.name, RowLook::Exam},
        {lists::kNextTermLessons.name, RowLook::NextTerm},
        {lists::kMarks.name, RowLook::Score},
        {lists::kSec.name, RowLook::Sec},
        {lists::kDirectory.name, RowLook::Directory},
        {lists::kSelectedCourses.name, RowLook::Course},
        {lists::kSelectedProjects.name, RowLook::Project},
    };
    for (const auto& [name, look] : kLooks)
        if (identifier == name) return look;
    if (const auto* mode = CommonTableViewController::modeOf(identifier);
        mode && mode->source >= Source::ClassroomNext && mode->source <= Source::ClassroomTomorrow)
        return RowLook::Classroom;
    return RowLook::Placeholder;
}

std::string shown(const std::optional<std::string>& text) { return text.value_or(""); }

// How each kind of list shows its records: a title, a detail, and the credit a selected
// course adds to the totals.
CommonTableRow rowOf(const SummaryItem& r) { return {shown(r.label), shown(r.value), {}}; }
CommonTableRow rowOf(const ExamArrangement& r) { return {shown(r.exam), shown(r.arrangement), {}}; }
CommonTableRow rowOf(const NextTermCourse& r) { return {shown(r.name), shown(r.about), {}}; }
CommonTableRow rowOf(const SecondClassroomEntry& r) { return {shown(r.text), {}, {}}; }
CommonTableRow rowOf(const FreeRoom& r) { return {shown(r.room), shown(r.detail), {}}; }
CommonTableRow rowOf(const DirectoryGroup& r) { return {shown(r.name), shown(r.numbers), {}}; }
CommonTableRow rowOf(const ProjectEntry& r) { return {shown(r.lname), shown(r.describe), {}}; }
CommonTableRow rowOf(const ElectiveCourse& r) {
    return {fillFormat(CommonTableViewController::kCourseTitleFormat, {shown(r.kcmc), shown(r.xf)}), shown(r.kcxz),
            shown(r.xf)};
}

template <class Record>
std::vector<CommonTableRow> rowsOf(const std::vector<Record>& records) {
    std::vector<CommonTableRow> rows;
    rows.reserve(records.size());
    for (const Record& record : records) rows.push_back(rowOf(record));
    return rows;
}

template <class Record>
constexpr bool kKeptInCache = requires {
    Record::layout();
};

// An answer of the school: its rows, and the texts a cache table keeps of its records.
struct Fetched {
    std::vector<CommonTableRow> rows;
    std::vector<std::string> kept;
};

// The record of a source's list, named by its facade call's answer.
template <class T>
struct RecordOfAnswer;
template <class Record>
struct RecordOfAnswer<Reply<std::vector<Record>>> {
    using type = Record;
};

// Calls `use(call)` with the facade call that gives a source's records (`call(school)`).
// The directory's first page stands for the directory, which comes a page at a time.
template <class Use>
auto withCallOf(Source source, Use use) {
    using School = PELXWebServiceHelper;
    switch (source) {
    case Source::SelectedCourses: return use([](School& s) { return s.courseSelection().viewSelectedLessonList(); });
    case Source::SelectedProjects: return use([](School& s) { return s.projects().viewSelectedProjectList(); });
    case Source::ClassroomNext:
        return use([](School& s) { return s.news().getClassroomNextlesoonOfJsmc(std::string()); });
    case Source::ClassroomDay: return use([](School& s) { return s.news().getClassroomDayOfJsmc(std::string()); });
    case Source::ClassroomMorning:
        return use([](School& s) { return s.news().getClassroomMorningOfJsmc(std::string()); });
    case Source::ClassroomAfternoon:
        return use([](School& s) { return s.news().getClassRoomAfternoonOfJsmc(std::string()); });
    case Source::ClassroomNight: return use([](School& s) { return s.news().getClassroomNightOfJsmc(std::string()); });
    case Source::ClassroomTomorrow:
        return use([](School& s) { return s.news().getClassroomnextDayOfJsmc(std::string()); });
    case Source::Directory:
        return use([](School& s) {
            return s.news().getDeptPhoneByPage_S(1).then([](const Page<DirectoryGroup>& page) { return page.rows; });
        });
    case Source::NextTermLessons: return use([](School& s) { return s.news().getNexttermyLesson(); });
    case Source::Exams: return use([](School& s) { return s.news().getExamList(); });
    case Source::Marks: return use([](School& s) { return s.news().getMark(); });
    case Source::StudyState: return use([](School& s) { return s.news().getStudyState(); });
    case Source::Sec: return use([](School& s) { return s.news().getSec(); });
    }
    return use([](School& s) { return s.news().getSec(); });  // not reached: every source is named
}

// The school's answer for a source, with the texts its cache keeps when `keep`; nothing
// when none came.
std::optional<Fetched> ask(Source source, PELXWebServiceHelper& school, bool keep) {
    return withCallOf(source, [&school, keep](auto call) -> std::optional<Fetched> {
        const auto answer = call(school);
        if (!answer) return std::nullopt;
        using Record = typename RecordOfAnswer<std::decay_t<decltype(answer)>>::type;
        Fetched out{rowsOf(*answer), {}};
        if constexpr (kKeptInCache<Record>)
            if (keep) out.kept = cachedTexts(*answer);
        return out;
    });
}

// A directory page as its rows.
Reply<Page<CommonTableRow>> directoryRows(const Reply<Page<DirectoryGroup>>& groups) {
    return groups.then([](const Page<DirectoryGroup>& page) {
        return readPage(page, [](const DirectoryGroup& group) { return rowOf(group); });
    });
}

// The rows of the texts a source's cache kept, each read once into its record.
std::vector<CommonTableRow> keptRows(Source source, const std::vector<std::string>& texts) {
    return withCallOf(source, [&texts](auto call) {
        using Record = typename RecordOfAnswer<std::invoke_result_t<decltype(call), PELXWebServiceHelper&>>::type;
        std::vector<CommonTableRow> rows;
        if constexpr (kKeptInCache<Record>) {
            rows.reserve(texts.size());
            for (const auto& text : texts) rows.push_back(rowOf(newsRecordFromStored<Record>(text)));
        }
        return rows;
    });
}

double heightOf(const std::string& text, double size, double width,
                ui::LineBreakMode mode = ui::LineBreakMode::CharWrap) {
    return ui::TextMetrics::measure(text, ui::Font::systemFont(size), width, 0, mode).height;
}

void setUpLabel(const std::shared_ptr<ui::Label>& label, double size, int lines, bool charWrap) {
    if (!label) return;
    if (size > 0) label->setFont(ui::Font::systemFont(size));
    label->setNumberOfLines(lines);
    if (charWrap) label->setLineBreakMode(ui::LineBreakMode::CharWrap);
}

// The leading decimal number of a text (blanks first skipped; "12", "3.5", ".5", "1e3");
// 0 when it does not begin with one.
float leadingNumber(const std::string& text) {
    std::size_t at = text.find_first_not_of(" \t\n");
    if (at == std::string::npos) return 0;
    const std::size_t start = at;
    if (text[at] == '+' || text[at] == '-') ++at;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        return at > from;
    };
    bool any = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        any = digits() || any;
    }
    if (!any) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const std::size_t mark = at++;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (!digits()) at = mark;
    }
    return std::strtof(text.substr(start, at - start).c_str(), nullptr);
}

// A totals line: the count in place of "%lu", the total in place of "%@".
std::string totalsText(const char* format, std::size_t count, const std::string& total) {
    std::string line = format;
    line.replace(line.find("%lu"), 3, std::to_string(count));
    return fillFormat(line, {total});
}

}  // namespace

const CommonTableViewController::Mode* CommonTableViewController::modeOf(const std::string& identifier) {
    for (const Mode& mode : kModes) {
        const std::string name = mode.name;
        if (mode.prefix ? identifier.rfind(name, 0) == 0 : identifier == name) return &mode;
    }
    return nullptr;
}

float CommonTableViewController::calculateTotalCredit(const std::vector<CommonTableRow>& rows) {
    float total = 0;
    for (const auto& row : rows) total += leadingNumber(row.credit);
    return total;
}

std::string CommonTableViewController::totalText(float total) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(total));
    return text;
}

CommonTableViewController::CommonTableViewController() : RowsTableScreen(ui::TableViewStyle::Plain) {
    rows().setReuseIdentifier(kCellIdentifier);
    rows().setMake([this](ui::TableView&, const std::string& identifier) { return makeCell(identifier); });
    rows().setConfigure([this](ui::TableViewCell& cell, const CommonTableRow& row, int) { fill(cell, row); });
    rows().setRowHeight([this](const CommonTableRow& row, int) { return rowHeight(row); });
    // A tap only takes the selection off.
    rows().setTap([](CommonTableRow&, int) {});
}

CommonTableViewController::~CommonTableViewController() = default;

void CommonTableViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(pelxBackgroundColor());
    const ui::Rect f = table->frame();
    pull_.attachTo(table, ui::Rect{f.x(), -f.height(), f.width(), f.height()});
    pager_.make(*this, [](CommonTableViewController& s, screenkit::PageAsk ask,
                          const Reply<Page<CommonTableRow>>& page) { s.showDirectoryPage(ask, page); });
}

void CommonTableViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void CommonTableViewController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    if (identifier_ == lists::kDirectory.name) {
        footer_.make(*this, ui::Screen::mainScreen().bounds().width(),
                     [](CommonTableViewController& s) { s.loadMoreData(); });
        tableView()->setTableFooterView(footer_.button());
        // Its pages come in the background: the load itself only reads the store.
        loadTableData();
        return;
    }
    screenkit::underOverlay(
        *this, kLoadingText,
        [this] {
            loadTableData();
            return true;
        },
        screenkit::Indicator::Shown);
    tableView()->setTableFooterView(std::make_shared<ui::View>());  // no separators below the last row
}

std::vector<CommonTableRow> CommonTableViewController::storedContents(const std::string& table) {
    const Mode* mode = modeOf(identifier_);
    if (!mode) return {};
    std::vector<std::string> texts;
    for (const auto& row : m_dbSingleton->selectFromTable(table))
        texts.push_back(row.count("content") ? row.at("content").textOr() : "");
    return keptRows(mode->source, texts);
}

void CommonTableViewController::loadTableData() {
    const Mode* mode = modeOf(identifier_);
    if (mode && !mode->table) {
        const auto answer = ask(mode->source, *serviceHelper, false);
        setContents(answer ? answer->rows : std::vector<CommonTableRow>());
        tableView()->reloadData();
        return;
    }
    setContents(mode ? checkContentsToTableTime(mode->table, mode->lifetime) : std::vector<CommonTableRow>());
    // A directory page on its way says it when it comes.
    if (!pull_.isRefreshing() && !pager_.refreshing() && contents().empty() && screenkit::online())
        screenkit::showAlert(kNoDataTitle, kNoDataMessage);
    tableView()->reloadData();
}

std::vector<CommonTableRow> CommonTableViewController::checkContentsToTableTime(const std::string& table,
                                                                                double lifetime) {
    const auto now = sendTimeSeconds(DateFormate::GetCurrentTime(kTimeFormat));
    const auto rows = m_dbSingleton->selectFromTable(table);
    bool fetch = rows.empty();
    if (!fetch) {
        // Both are the device's wall-clock texts read in one zone; a time that cannot be
        // read counts as old.
        const auto stored = sendTimeSeconds(rows.front().count("time") ? rows.front().at("time").textOr() : "");
        const bool stale = !stored || !now || static_cast<double>(*now - *stored) > lifetime;
        fetch = stale && screenkit::online();
    }
    if (!fetch) {
        pager_.restart(2);  // the stored first page: the directory goes on with the second
        return storedContents(table);
    }
    getLastestDataForTable(table);
    // The directory's first page comes in the background; its stored rows show meanwhile.
    return pager_.refreshing() ? storedContents(table) : contents();
}

void CommonTableViewController::getLastestDataForTable(const std::string&) {
    const Mode* mode = modeOf(identifier_);
    if (!mode) {
        setContents({});
        return;
    }
    if (mode->source == Source::Directory) {
        askFirstDirectoryPage(mode->table);
        return;
    }
    const auto answer = ask(mode->source, *serviceHelper, mode->table != nullptr);
    if (!mode->table) {
        setContents(answer ? answer->rows : std::vector<CommonTableRow>());
        return;
    }
    const std::string stamp = DateFormate::GetCurrentTime(kTimeFormat);
    // No answer keeps the stored rows; an answer, even an empty one, replaces them.
    if (answer && answer->rows.empty()) m_dbSingleton->deleteTable(mode->table);
    else if (answer) m_dbSingleton->replaceCacheRows(mode->table, answer->kept, stamp);
    setContents(answer ? answer->rows : storedContents(mode->table));
}

void CommonTableViewController::askFirstDirectoryPage(const std::string& table) {
    // The load's page says when the directory is empty; a pull's stays silent.
    alertWhenEmpty_ = !pull_.isRefreshing();
    const SessionStore store(m_dbSingleton, serviceHelper->sessionToken());
    pager_.refresh([facade = serviceHelper, store, table](int page) -> Reply<Page<CommonTableRow>> {
        // Asked for one student: nothing is asked or kept once that session has ended.
        if (!store.current()) return NoAnswer::NotReached;
        const auto groups = facade->news().getDeptPhoneByPage_S(page);
        if (groups) {
            // The first page is kept: an answer, even an empty one, replaces the stored rows.
            const std::string stamp = DateFormate::GetCurrentTime(kTimeFormat);
            store.inTransaction([&](DBManager& db) {
                if (groups->rows.empty()) db.deleteTable(table);
                else db.replaceCacheRows(table, cachedTexts(groups->rows), stamp);
                return true;
            });
        }
        return directoryRows(groups);
    });
}

void CommonTableViewController::showDirectoryPage(screenkit::PageAsk ask, const Reply<Page<CommonTableRow>>& page) {
    auto& shown = rows().items();
    if (ask == screenkit::PageAsk::Next) {
        if (!page || page->rows.empty()) return;  // the footer says so
        // Each page goes on after those shown; the cache keeps only the first.
        shown.insert(shown.end(), page->rows.begin(), page->rows.end());
        tableView()->reloadData();
        return;
    }
    // The first page replaces the rows shown; when it did not come, the stored ones show.
    setContents(page ? page->rows : storedContents(modeOf(identifier_)->table));
    // The next page follows the first, also when it brought nothing; a first page that did
    // not come and left nothing is what the footer asks for again.
    if (page || !shown.empty()) pager_.restart(2);
    if (pull_.isRefreshing()) pull_.finish();
    // Only the school's empty directory says there is nothing; a failed page leaves the
    // footer saying so, and what its tap brings is still the load's to tell.
    const bool sayEmpty = alertWhenEmpty_;
    if (page) alertWhenEmpty_ = false;
    if (sayEmpty && page && shown.empty() && screenkit::online()) screenkit::showAlert(kNoDataTitle, kNoDataMessage);
    tableView()->reloadData();
}

void CommonTableViewController::refreshCommon() {
    const Mode* mode = modeOf(identifier_);
    if (screenkit::online() && mode && mode->source == Source::Directory) {
        getLastestDataForTable({});  // the pull ends when its page has come
        return;
    }
    if (screenkit::online()) {
        screenkit::underOverlay(
            *this, kRefreshingText,
            [this] {
                getLastestDataForTable({});
                tableView()->reloadData();
                return true;
            },
            screenkit::Indicator::Shown);
    }
    pull_.finish();
}

void CommonTableViewController::loadMoreData() {
    // A tap while a pull's refresh is pending would ask for a page of the list it replaces.
    if (pull_.isRefreshing()) return;
    pager_.next(
        [facade = serviceHelper](int page) { return directoryRows(facade->news().getDeptPhoneByPage_S(page)); });
}

void CommonTableViewController::refreshTable(const std::string& table) {
    getLastestDataForTable(table);
    setContents(storedContents(table));
}

void CommonTableViewController::setContents(std::vector<CommonTableRow> contents) {
    rows().setItems(std::move(contents));
}

std::int32_t CommonTableViewController::getStringRealLength(const std::string& text) {
    std::int32_t length = 0;
    for (char32_t c : ui::decodeUtf8(text)) {
        // Each UTF-16 unit of the character, both its bytes.
        const auto unit = [&](std::uint32_t u) { length += ((u & 0xff) != 0) + ((u >> 8) != 0); };
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xd800 + ((c - 0x10000) >> 10));
            unit(0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }
    return length;
}

int CommonTableViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    // Chosen once, when it is added: nothing found, or no network. Nothing found is an
    // answer's to say: not while the directory's first page is on its way, nor once it failed.
    const bool online = screenkit::online();
    if (pager_.firstFailed()) {
        auto shown = std::dynamic_pointer_cast<ui::ImageView>(table.viewWithTag(kEmptyTag));
        if (shown && shown->image() && shown->image()->name == kSearchEmptyImage) shown->removeFromSuperview();
    }
    const bool unanswered = pager_.refreshing() || pager_.firstFailed();
    const bool keep = table.viewWithTag(kEmptyTag) || !online || !unanswered;
    screenkit::keepEmptyListPicture(table, contents().empty() && keep, online ? kSearchEmptyImage : kOfflineImage,
                                    kEmptyTag);
    return RowsTableScreen::tableViewNumberOfRowsInSection(table, section);
}

ui::TableViewCellPtr CommonTableViewController::makeCell(const std::string& identifier) {
    const RowLook look = lookOf(identifier_);
    if (look == RowLook::Directory) {
        auto cell = std::make_shared<VQShoolPhoneCell>(ui::TableViewCellStyle::Subtitle, identifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel()->setFont(ui::Font::systemFont(17));
        cell->setDelegate(this);
        return cell;
    }
    // Fonts and line settings are those of the mode, set once.
    const auto style = look == RowLook::StudyState || look == RowLook::Score || look == RowLook::Classroom
                           ? ui::TableViewCellStyle::Value1
                           : ui::TableViewCellStyle::Subtitle;
    auto cell = std::make_shared<CommonTableCell>(style, identifier);
    auto title = cell->textLabel();
    auto detail = look == RowLook::Sec || look == RowLook::Placeholder ? nullptr : cell->detailTextLabel();
    switch (look) {
    case RowLook::StudyState:
        setUpLabel(title, 17, 1, false);
        setUpLabel(detail, 15, 0, true);
        break;
    case RowLook::Exam:
        setUpLabel(title, 17, 1, false);
        setUpLabel(detail, 0, 0, true);
        break;
    case RowLook::NextTerm: setUpLabel(title, 17, 0, true); break;
    case RowLook::Score:
        setUpLabel(title, 17, 0, true);
        setUpLabel(detail, 15, 1, false);
        break;
    case RowLook::Classroom:
        setUpLabel(title, 17, 0, false);
        setUpLabel(detail, 15, 0, false);
        break;
    case RowLook::Course:
    case RowLook::Project:
        setUpLabel(title, 17, 0, true);
        setUpLabel(detail, 15, 0, true);
        break;
    default: setUpLabel(title, 17, 1, false); break;
    }
    return cell;
}

void CommonTableViewController::fill(ui::TableViewCell& cell, const CommonTableRow& row) {
    const RowLook look = lookOf(identifier_);
    if (look == RowLook::Directory) {
        const auto& table = tableView();
        table->setBackgroundColor(ui::Color::white(245.0 / 255));
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        auto* phone = dynamic_cast<VQShoolPhoneCell*>(&cell);
        if (!phone) return;
        phone->vqPhoneName = row.title;
        phone->vqPhoneNumber = row.detail;
        phone->setNeedsLayout();
        return;
    }
    cell.textLabel()->setText(look == RowLook::Placeholder ? kMoreToComeText : row.title);
    if (look != RowLook::Sec && look != RowLook::Placeholder) cell.detailTextLabel()->setText(row.detail);
    cell.setNeedsLayout();
}

double CommonTableViewController::rowHeight(const CommonTableRow& row) const {
    switch (lookOf(identifier_)) {
    case RowLook::StudyState: return std::max(40.0, heightOf(row.detail + row.title, 17, kWrapWidth) + 20);
    case RowLook::Exam:
        return std::max(40.0, heightOf(row.title, 13, kWrapWidth) + heightOf(row.detail, 15, kWrapWidth) + 20);
    case RowLook::NextTerm: return std::max(46.0, heightOf(row.title, 17, kWrapWidth) + 20);
    case RowLook::Score: return std::max(40.0, heightOf(row.title, 15, 280) + 20);
    case RowLook::Directory: {
        const double n = heightOf(row.title, 17, kWrapWidth, ui::LineBreakMode::WordWrap);
        return n > 25 ? n + 50 : 75;
    }
    case RowLook::Course:
    case RowLook::Project:
        return std::max(40.0, heightOf(row.title, 17, kWrapWidth) + heightOf(row.detail, 15, kWrapWidth) + 20);
    default: return 50;
    }
}

bool CommonTableViewController::totalsShown() const {
    const RowLook look = lookOf(identifier_);
    return look == RowLook::Course || look == RowLook::Project;
}

std::string CommonTableViewController::totalsLineOf(const std::string& identifier,
                                                    const std::vector<CommonTableRow>& rows) {
    switch (lookOf(identifier)) {
    case RowLook::Course: return totalsText(kCourseTotalsFormat, rows.size(), totalText(calculateTotalCredit(rows)));
    case RowLook::Project:
        // A project row holds no fee: each counts 0.
        return totalsText(kProjectTotalsFormat, rows.size(), totalText(0));
    default: return {};
    }
}

std::optional<std::string> CommonTableViewController::tableViewTitleForFooterInSection(ui::TableView&, int) {
    if (!totalsShown()) return std::nullopt;
    return totalsLineOf(identifier_, rows().items());
}

ui::ViewPtr CommonTableViewController::tableViewViewForFooterInSection(ui::TableView& table, int) {
    if (!totalsShown()) return std::make_shared<ui::View>();
    // The totals line, where a footer title of the kit's table would not be drawn.
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, table.bounds().width(), kFooterHeight});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(pelxTextCenterColor());
    label->setText(totalsLineOf(identifier_, rows().items()));
    return label;
}

std::optional<double> CommonTableViewController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return totalsShown() ? kFooterHeight : 0;
}

void CommonTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { pull_.scrolled(scrollView); }

void CommonTableViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    pull_.endedDragging(scrollView);
}

namespace {

std::vector<std::string> splitNumbers(const std::string& numbers) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = numbers.find(',', from)) != std::string::npos; from = at + 1)
        parts.push_back(numbers.substr(from, at - from));
    parts.push_back(numbers.substr(from));
    return parts;
}

}  // namespace

void CommonTableViewController::callThePhone(const std::string& numbers) {
    phoneNum_ = numbers;
    auto sheet = std::make_shared<ui::ActionSheet>(kNumberSheetTitle, this, std::string(), std::string());
    for (const auto& number : splitNumbers(numbers)) sheet->addButtonWithTitle(number);
    // "取消" is both the cancel and the destructive button, after the numbers.
    const int cancel = sheet->addButtonWithTitle(kCancelTitle);
    sheet->setCancelButtonIndex(cancel);
    sheet->setDestructiveButtonIndex(cancel);
    sheet->showInView(view());
}

void CommonTableViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
    const auto numbers = splitNumbers(phoneNum_);
    if (buttonIndex < 0 || static_cast<std::size_t>(buttonIndex) >= numbers.size()) return;
    phoneNum_ = numbers[static_cast<std::size_t>(buttonIndex)];
    campus::dial(phoneNum_);
}
