/*
 * Builds the two CheckInKind tables, roll call and lecture, through which the shared list and
 * detail screens reach everything that differs between them. Each table pairs texts and flags with
 * plain functions that take a CheckInRow and unwrap the record they expect. The service's typed
 * lists are converted to rows on the way in, so the screens handle just the variant. A tapped row
 * goes through refusedBeforeAsking, queryState and stateRefusal in that order, and a submit later
 * uses submitRefused, checkInId and checkIn.
 */
#include "screens/academic/CheckIn.h"

#include "common/widgets/HexStringToColor.h"
#include "screens/academic/AcademicSupport.h"

namespace academic {

namespace {

constexpr const char* kNone = "暂无";

// A column as shown, or the stand-in for an empty one.
std::string orElse(const std::optional<std::string>& value, const char* empty) {
    const std::string& text = shown(value);
    return text.empty() ? empty : text;
}

// std::get throws std::bad_variant_access when the row holds the other record, so a kind's
// functions may only be given rows from that same kind's list.
const ClassLesson& lessonOf(const CheckInRow& row) { return std::get<ClassLesson>(row); }
const Lecture& lectureOf(const CheckInRow& row) { return std::get<Lecture>(row); }

// Copies each record into the variant, keeping the order. The conversion sits inside then(), so it
// is written for the records of an answer and has no branch for a missing one.
template <class Record>
Reply<std::vector<CheckInRow>> rowsOf(const Reply<std::vector<Record>>& answer) {
    return answer.then(
        [](const std::vector<Record>& records) { return std::vector<CheckInRow>(records.begin(), records.end()); });
}

std::string lectureLine(const CheckInRow& row) {
    const Lecture& r = lectureOf(row);
    return fill("主讲人:%@;时间:%@;地点:%@", {shown(r.speaker), shown(r.time), orElse(r.place, kNone)});
}

Reply<std::string> lessonState(NewsCalls& news, const CheckInRow& row) {
    const ClassLesson& r = lessonOf(row);
    return news.ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(r.courseId, r.classCode, r.week, r.weekday,
                                                                      r.period, r.term);
}

// The lecture's answer carries no id, so it is turned into an empty string to fit the shared reply
// type. The id sent later comes from the row itself.
Reply<std::string> lectureState(NewsCalls& news, const CheckInRow& row) {
    return news.jiangZJzStuGetStateOfJzbh(lectureOf(row).number).then([](const Done&) { return std::string(); });
}

// Just these two codes keep the detail closed. Any other outcome gives nothing and lets the detail
// open, where submitNeedsCheckInId still stops a submit that has no id.
std::optional<std::string> lessonRefusal(const Reply<std::string>& state) {
    if (state.refusedWith(NewsCalls::kCheckInNotStarted)) return "点名签到尚未开始～";
    if (state.refusedWith(NewsCalls::kCheckInEnded)) return "点名签到已经结束～";
    return std::nullopt;
}

// Here any refusal closes the way, whatever its code.
std::optional<std::string> lectureRefusal(const Reply<std::string>& state) {
    if (state.refused()) return "当前时间不在讲座签到时间内～";
    return std::nullopt;
}

// Missing and empty columns are treated alike. Week "3", weekday "2", no period and no classroom
// give the four lines "课程周次:3", "日期:周2", "课时:第0节" and "教室:暂无".
std::string lessonArrangement(const CheckInRow& row) {
    const ClassLesson& r = lessonOf(row);
    return fill("课程周次:%@\n", {orElse(r.week, kNone)}) + fill("日期:周%@\n", {orElse(r.weekday, kNone)}) +
           fill("课时:第%@节\n", {orElse(r.period, "0")}) + fill("教室:%@", {orElse(r.classroom, kNone)});
}

std::string lectureArrangement(const CheckInRow& row) {
    const Lecture& r = lectureOf(row);
    return fill("时间:%@\n", {orElse(r.time, kNone)}) + fill("地点:%@\n", {orElse(r.place, kNone)}) +
           fill("简介:%@", {orElse(r.introduction, kNone)});
}

}  // namespace

// Tests for a lesson first; with two alternatives in the variant, what is left must be a lecture.
// The reference points into the row, so it must not be kept longer than the row.
const NewsText& titleOf(const CheckInRow& row) {
    if (const auto* lesson = std::get_if<ClassLesson>(&row)) return lesson->course;
    return lectureOf(row).topic;
}

const NewsText& hostOf(const CheckInRow& row) {
    if (const auto* lesson = std::get_if<ClassLesson>(&row)) return lesson->teacher;
    return lectureOf(row).speaker;
}

bool checkedIn(const CheckInRow& row) {
    return std::visit([](const auto& r) { return r.checkedIn(); }, row);
}

std::string lessonLine(const ClassLesson& lesson) {
    return fill("第%@周;星期%@;第%@节;教室:%@",
                {shown(lesson.week), shown(lesson.weekday), shown(lesson.period), orElse(lesson.classroom, kNone)});
}

// The table is built on the first call and lives until the program ends, so screens can hold a
// plain reference to it. The initializers must follow the declaration order in CheckInKind.
const CheckInKind& CheckInKind::rollCall() {
    static const CheckInKind kind{
        .title = "课堂点名",
        .loadingLabel = "课程读取中...",
        .list = [](Helper& news) { return rowsOf(news.ketDianMingGetScheduList()); },
        .listLine = [](const CheckInRow& row) { return lessonLine(lessonOf(row)); },
        .refusedBeforeAsking = [](const CheckInRow& row) { return lessonOf(row).outsideCheckInTime(); },
        .queryState = lessonState,
        .stateRefusal = lessonRefusal,
        .idFromStateAnswer = true,
        .checkInId = [](const CheckInRow&, const std::optional<std::string>& state) { return state; },
        .rowTitles = {"课程：", "教师："},
        .arrangement = lessonArrangement,
        .placeholder = "输入验证码...",
        .buttonColour = pelxThemeBlueColor,
        .submitRefused = [](const CheckInRow& row) { return !lessonOf(row).checkInOpen(); },
        .submitNeedsCheckInId = true,
        .returnSubmits = false,
        .contentFontSize = 18,
        .successLabel = "点名签到成功,返回上级页面..",
        .checkIn = &Helper::ketDianMingCheckin_stuOfAuthcodeQdztid,
    };
    return kind;
}

// The lecture's own id is used and the state answer ignored, which is why idFromStateAnswer and
// submitNeedsCheckInId are both false here.
const CheckInKind& CheckInKind::lecture() {
    static const CheckInKind kind{
        .title = "讲座签到",
        .loadingLabel = "讲座读取中...",
        .list = [](Helper& news) { return rowsOf(news.jiangZGetJzlb()); },
        .listLine = lectureLine,
        .refusedBeforeAsking = [](const CheckInRow&) { return false; },
        .queryState = lectureState,
        .stateRefusal = lectureRefusal,
        .idFromStateAnswer = false,
        .checkInId = [](const CheckInRow& row, const std::optional<std::string>&) { return lectureOf(row).checkInId; },
        .rowTitles = {"主题：", "主讲人："},
        .arrangement = lectureArrangement,
        .placeholder = "输入验证码..",
        .buttonColour = pelxThemeGreenColor,
        .submitRefused = [](const CheckInRow&) { return false; },
        .submitNeedsCheckInId = false,
        .returnSubmits = true,
        .contentFontSize = 16,
        .successLabel = "讲座签到成功,返回上级页面..",
        .checkIn = &Helper::jiangZJz_checkinOfAuthcodeQdztid,
    };
    return kind;
}

}  // namespace academic
