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

std::string lessonLine(const CheckInRow& r) {
    return fill("第%@周;星期%@;第%@节;教室:%@",
                {shown(r.Weeknum), shown(r.Week), shown(r.XiaoLi_JieCi), orElse(r.Classroom, kNone)});
}

std::string lectureLine(const CheckInRow& r) {
    return fill("主讲人:%@;时间:%@;地点:%@", {shown(r.Teacher), shown(r.Begintime), orElse(r.Classroom, kNone)});
}

Reply<std::string> lessonState(PELXWebServiceHelper& facade, const CheckInRow& r) {
    return facade.ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(r.Kcid, r.Bid, r.Weeknum, r.Week, r.XiaoLi_JieCi,
                                                                         r.XiaoLi_XueNian);
}

Reply<std::string> lectureState(PELXWebServiceHelper& facade, const CheckInRow& r) {
    return facade.jiangZJzStuGetStateOfJzbh(r.Kcid);
}

std::optional<std::string> lessonRefusal(const std::string& answer) {
    if (answer == "-1") return "点名签到尚未开始～";
    if (answer == "-2") return "点名签到已经结束～";
    return std::nullopt;
}

std::optional<std::string> lectureRefusal(const std::string& answer) {
    if (answer == "-1" || answer == "-2") return "当前时间不在讲座签到时间内～";
    return std::nullopt;
}

std::string lessonArrangement(const CheckInRow& r) {
    return fill("课程周次:%@\n", {orElse(r.Weeknum, kNone)}) + fill("日期:周%@\n", {orElse(r.Week, kNone)}) +
           fill("课时:第%@节\n", {orElse(r.XiaoLi_JieCi, "0")}) + fill("教室:%@", {orElse(r.Classroom, kNone)});
}

std::string lectureArrangement(const CheckInRow& r) {
    return fill("时间:%@\n", {orElse(r.Begintime, kNone)}) + fill("地点:%@\n", {orElse(r.Classroom, kNone)}) +
           fill("简介:%@", {orElse(r.XiaoLi_XueNian, kNone)});
}

}  // namespace

const CheckInKind& CheckInKind::rollCall() {
    static const CheckInKind kind{
        .title = "课堂点名",
        .loadingLabel = "课程读取中...",
        .list = &Helper::ketDianMingGetScheduList,
        .listLine = lessonLine,
        .refusesClosedRow = true,
        .queryState = lessonState,
        .stateRefusal = lessonRefusal,
        .idFromStateAnswer = true,
        .rowTitles = {"课程：", "教师："},
        .arrangement = lessonArrangement,
        .placeholder = "输入验证码...",
        .buttonColour = pelxThemeBlueColor,
        .submitNeedsOpenRow = true,
        .returnSubmits = false,
        .contentFontSize = 18,
        .successLabel = "点名签到成功,返回上级页面..",
        .checkIn = &Helper::ketDianMingCheckin_stuOfAuthcodeQdztid,
    };
    return kind;
}

const CheckInKind& CheckInKind::lecture() {
    static const CheckInKind kind{
        .title = "讲座签到",
        .loadingLabel = "讲座读取中...",
        .list = &Helper::jiangZGetJzlb,
        .listLine = lectureLine,
        .refusesClosedRow = false,
        .queryState = lectureState,
        .stateRefusal = lectureRefusal,
        .idFromStateAnswer = false,
        .rowTitles = {"主题：", "主讲人："},
        .arrangement = lectureArrangement,
        .placeholder = "输入验证码..",
        .buttonColour = pelxThemeGreenColor,
        .submitNeedsOpenRow = false,
        .returnSubmits = true,
        .contentFontSize = 16,
        .successLabel = "讲座签到成功,返回上级页面..",
        .checkIn = &Helper::jiangZJz_checkinOfAuthcodeQdztid,
    };
    return kind;
}

}  // namespace academic
