// The news and teaching service (SOAP 1.1): a second-year computer-science student's term,
// always in its seventh teaching week. Timetable with the term calendar, the latest
// arrangements of today and tomorrow, course progress, grades of the past terms, the
// cached lists (study state, next term's courses, exams, marks, second classroom), free
// classrooms, the department telephone directory, school news, and the student's side of
// roll call, lecture check-in and in-class quizzes.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <unicode/ucnv.h>

#include "local-school/LocalSchool.h"
#include "platform/foundation/DateFormatter.h"

namespace localschool::newsservice {
namespace {

// ---- The term ----

constexpr int kTeachingWeek = 7;  // this week; the term began six Mondays ago
// The array of period times takes its size from this number, calendarRow sends it as the length of
// the day, and nextPeriod loops up to it. Raising it without adding times leaves null entries in
// the array, which weekRow and nextPeriod would then read.
constexpr int kPeriodsPerDay = 12;
// Start and end of each class period (1 to 12).
const char* const kPeriodTimes[kPeriodsPerDay + 1][2] = {
    {"", ""},           {"08:00", "08:45"}, {"08:55", "09:40"}, {"10:00", "10:45"}, {"10:55", "11:40"},
    {"14:00", "14:45"}, {"14:55", "15:40"}, {"16:00", "16:45"}, {"16:55", "17:40"}, {"19:00", "19:45"},
    {"19:55", "20:40"}, {"20:50", "21:35"}, {"21:45", "22:30"},
};

// The teaching course that the other tables refer to by kcid. Lessons, chapters, roll calls and
// quiz courses store only that id, and courseOf turns it back into this record, so a kcid has to
// be unique here and spelled the same in each table.
struct Course {
    const char* kcid;
    const char* name;
    const char* teacher;
    const char* teacherId;  // the teacher's user id, for the one-to-one chat
    const char* group;      // the course's chat group
    const char* groupName;
    // heldIn parses this text and weekRow also sends it unchanged, so it must stay readable for
    // people and begin with the number of the first week.
    const char* weeks;  // "1-16周", "1-15周(单)": the teaching weeks it is held in
};

// The first entry is also what courseOf returns for an id it can't find. XS2111 runs only in weeks
// 8 to 11, so with the teaching week at 7 it is missing from this week's timetable and shows up in
// next week's.
const Course kCourses[] = {
    {"CS2101", "数据结构", "陈明", "5101", "21301", "数据结构（计科2班）", "1-16周"},
    {"CS2102", "离散数学", "赵磊", "5102", "21302", "离散数学（计科2班）", "1-16周"},
    {"MA2103", "概率论与数理统计", "王建国", "5103", "21303", "概率论与数理统计（计科1-2班）", "1-16周"},
    {"EN2104", "大学英语（四）", "李静", "5104", "21304", "大学英语四（B12班）", "1-16周"},
    {"PH2105", "大学物理（下）", "孙伟", "5105", "21305", "大学物理下（计科合班）", "1-16周"},
    {"PH2106", "大学物理实验", "吴昊", "5106", "21306", "物理实验（周三晚）", "1-15周(单)"},
    {"MX2107", "马克思主义基本原理", "周敏", "5107", "21307", "马原（计科合班）", "1-16周"},
    {"CS2108", "计算机组成原理", "郑涛", "5108", "21308", "计算机组成原理（计科2班）", "1-16周"},
    {"PE2109", "体育（四）篮球", "刘强", "5109", "21309", "篮球选项课（男3班）", "1-16周"},
    {"GX2110", "中国古典诗词鉴赏", "钱文", "5110", "21310", "公选课·诗词鉴赏", "3-14周"},
    {"XS2111", "形势与政策", "何平", "5111", "21311", "形势与政策（计科合班）", "8-11周"},
};

// One weekly class meeting. first and count select entries of the period times, so first must be
// at least 1 and first + count - 1 at most 12. PH2106 with first 9 and count 3 covers periods 9,
// 10 and 11.
struct Lesson {
    const char* kcid;
    int day;           // 1 Monday ... 7 Sunday
    int first, count;  // class periods
    const char* room;
};

// Kept in order of day and then of first period. lessonsOn copies that order and nothing sorts
// later, so a lesson added out of place would also appear out of place in the answers.
const Lesson kLessons[] = {
    {"CS2101", 1, 1, 2, "教二201"}, {"EN2104", 1, 3, 2, "外语楼305"}, {"MA2103", 1, 7, 2, "教一103"},
    {"CS2102", 2, 1, 2, "教二305"}, {"PH2105", 2, 3, 2, "教一205"},   {"PE2109", 2, 5, 2, "东区体育馆"},
    {"CS2101", 3, 1, 2, "教二201"}, {"MX2107", 3, 3, 2, "教三108"},   {"PH2106", 3, 9, 3, "物理实验中心302"},
    {"CS2102", 4, 3, 2, "教二305"}, {"CS2108", 4, 5, 3, "教二409"},   {"XS2111", 4, 9, 2, "教三108"},
    {"MA2103", 5, 1, 2, "教一103"}, {"EN2104", 5, 3, 2, "外语楼305"}, {"CS2101", 5, 5, 2, "实验楼402"},
    {"GX2110", 6, 3, 2, "教三201"},
};

// The one change of this week's lessons, marked in the latest arrangements.
constexpr const char* kRescheduled = "PH2105";

// Chapters of each course: (chapter, content, teaching week it ends in).
struct Chapter {
    // Ties the chapter to its course. progressRows compares it with the requested id directly and
    // doesn't go through courseOf, so an id without chapters gives an empty list and not the
    // chapters of the first course.
    const char* kcid;
    int number;
    const char* content;
    int endWeek;
};

// Within a course the chapters stand in teaching order, which is the order progressRows sends them
// in. The end weeks rise with the chapter numbers and stay within the course's own weeks: PH2106
// is held in odd weeks up to 15, and its experiments end in weeks 3, 7, 11 and 15.
const Chapter kChapters[] = {
    {"CS2101", 1, "绪论：数据结构的基本概念与算法分析", 1},
    {"CS2101", 2, "线性表：顺序表与链表", 3},
    {"CS2101", 3, "栈和队列", 5},
    {"CS2101", 4, "串、数组和广义表", 7},
    {"CS2101", 5, "树和二叉树", 10},
    {"CS2101", 6, "图", 13},
    {"CS2101", 7, "查找与排序", 16},
    {"CS2102", 1, "命题逻辑", 3},
    {"CS2102", 2, "谓词逻辑", 5},
    {"CS2102", 3, "集合与关系", 8},
    {"CS2102", 4, "函数", 10},
    {"CS2102", 5, "图论基础", 14},
    {"CS2102", 6, "代数系统", 16},
    {"MA2103", 1, "随机事件与概率", 3},
    {"MA2103", 2, "随机变量及其分布", 6},
    {"MA2103", 3, "多维随机变量", 9},
    {"MA2103", 4, "数字特征与极限定理", 12},
    {"MA2103", 5, "参数估计与假设检验", 16},
    {"EN2104", 1, "Unit 1 Cultural Differences", 4},
    {"EN2104", 2, "Unit 2 Science and Technology", 8},
    {"EN2104", 3, "Unit 3 Environment", 12},
    {"EN2104", 4, "Unit 4 Career Planning", 16},
    {"PH2105", 1, "静电场", 4},
    {"PH2105", 2, "稳恒磁场", 8},
    {"PH2105", 3, "电磁感应与电磁波", 12},
    {"PH2105", 4, "波动光学", 16},
    {"PH2106", 1, "实验一：示波器的使用", 3},
    {"PH2106", 2, "实验二：分光计的调节与使用", 7},
    {"PH2106", 3, "实验三：迈克尔逊干涉仪", 11},
    {"PH2106", 4, "实验四：霍尔效应", 15},
    {"MX2107", 1, "马克思主义哲学", 6},
    {"MX2107", 2, "马克思主义政治经济学", 11},
    {"MX2107", 3, "科学社会主义", 16},
    {"CS2108", 1, "计算机系统概述", 2},
    {"CS2108", 2, "数据的表示和运算", 5},
    {"CS2108", 3, "存储系统", 9},
    {"CS2108", 4, "指令系统", 12},
    {"CS2108", 5, "中央处理器与总线", 16},
    {"PE2109", 1, "运球与传球", 5},
    {"PE2109", 2, "投篮与上篮", 10},
    {"PE2109", 3, "战术配合与教学比赛", 16},
    {"GX2110", 1, "《诗经》与楚辞", 6},
    {"GX2110", 2, "唐诗", 10},
    {"GX2110", 3, "宋词", 14},
    {"XS2111", 1, "当前国内经济形势", 9},
    {"XS2111", 2, "国际形势与外交政策", 11},
};

// Grades of the three terms before this one: (course, English name, kind, credit, mark,
// remark), by how many terms ago.
struct Grade {
    // Counted back from the current term and turned into a school year and term only when a
    // request comes, by Term::before. The table therefore needs no change as the calendar moves
    // on.
    int termsAgo;
    const char* id;
    const char* name;
    const char* english;
    const char* kind;
    const char* credit;
    // Text and not a number, because a mark can also be a word, as for the film course. Code that
    // wants to calculate with marks has to handle both forms.
    const char* mark;
    const char* remark;
};

// gradeRows sends these rows in table order, oldest term first. The same 19 rows are the pattern
// for generated lists, where the term stored here is replaced.
const Grade kGrades[] = {
    {3, "MA1101", "高等数学（上）", "Advanced Mathematics I", "必修", "5", "92", ""},
    {3, "EN1101", "大学英语（一）", "College English I", "必修", "4", "85", ""},
    {3, "CS1101", "计算机导论", "Introduction to Computer Science", "必修", "2", "88", ""},
    {3, "SZ1101", "思想道德与法治", "Ethics and Rule of Law", "必修", "3", "81", ""},
    {3, "JS1101", "军事理论", "Military Theory", "必修", "2", "90", ""},
    {3, "PE1101", "体育（一）", "Physical Education I", "必修", "1", "86", ""},
    {2, "MA1102", "高等数学（下）", "Advanced Mathematics II", "必修", "5", "87", ""},
    {2, "EN1102", "大学英语（二）", "College English II", "必修", "4", "83", ""},
    {2, "CS1102", "程序设计基础（C语言）", "Programming Fundamentals in C", "必修", "4", "94", ""},
    {2, "MA1103", "线性代数", "Linear Algebra", "必修", "3", "78", ""},
    {2, "SZ1102", "中国近现代史纲要", "Outline of Modern Chinese History", "必修", "3", "85", ""},
    {2, "PE1102", "体育（二）", "Physical Education II", "必修", "1", "90", ""},
    {1, "PH2101", "大学物理（上）", "University Physics I", "必修", "4", "76", ""},
    {1, "EN2103", "大学英语（三）", "College English III", "必修", "4", "88", ""},
    {1, "CS2103", "面向对象程序设计（C++）", "Object-Oriented Programming in C++", "必修", "3", "91", ""},
    {1, "CS2104", "数字逻辑", "Digital Logic", "必修", "3", "65", "补考通过"},
    {1, "SZ2101", "毛泽东思想和中国特色社会主义理论体系概论", "Introduction to Mao Zedong Thought", "必修", "3", "84",
     ""},
    {1, "PE2103", "体育（三）", "Physical Education III", "必修", "1", "88", ""},
    {1, "GX2103", "影视鉴赏", "Film Appreciation", "公选", "2", "优秀", ""},
};

// The generic lists: (Extend1, Extend2) per row.
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Fixed figures, sent as they stand. They are not calculated from the grade table, so a change
// there doesn't reach them, and the earned credits are written a second time in studyStateRows.
const Pairs kMarks = {
    {"已修总学分", "68"},     {"必修课平均分", "85.3"}, {"平均学分绩点", "3.41"},
    {"专业排名", "23 / 118"}, {"不及格门次", "1"},      {"补考通过门次", "1"},
};

const Pairs kNextTerm = {
    // Extend1: second line, Extend2: course
    {"必修 · 4学分 · 郑涛", "操作系统"},       {"必修 · 3.5学分 · 林晓", "计算机网络"},
    {"必修 · 3学分 · 许芳", "数据库系统原理"}, {"必修 · 2.5学分 · 高远", "软件工程"},
    {"选修 · 2学分 · 陈明", "算法设计与分析"}, {"选修 · 2学分 · 李静", "学术英语写作"},
};

const std::vector<std::string> kSecondClassroom = {
    "青年志愿者协会 · 社区支教，累计 8 学时",
    "“挑战杯”大学生课外学术科技作品竞赛校内赛三等奖",
    "心理健康教育讲座 · 2 学时",
    "计算机学院程序设计竞赛 · 优胜奖",
};

// Rooms open for self-study, and in which of the six periods.
struct Room {
    // Matched by substring against the search text, so a search for a building's name finds all
    // its listed rooms. Generated rooms add a hyphen and a round number to this name.
    const char* name;
    const char* seats;
    const char* kind;
    // classroomRows looks for the requested letter with strchr, so the order of the letters
    // doesn't matter. "NMET" means the room is listed for four of the six operations and left out
    // for D and A.
    const char* periods;  // letters of the operations it is free in: N D M A E T
};

const Room kRooms[] = {
    {"教一101", "120", "多媒体教室", "NMET"},
    {"教一103", "80", "多媒体教室", "AE"},
    {"教一205", "150", "阶梯教室", "ET"},
    {"教一301", "60", "普通教室", "NDMAET"},
    {"教二201", "90", "多媒体教室", "AE"},
    {"教二210", "45", "研讨教室", "NM"},
    {"教二305", "90", "多媒体教室", "ET"},
    {"教二409", "120", "多媒体教室", "E"},
    {"教二410", "60", "普通教室", "M"},
    {"教三108", "200", "阶梯教室", "AET"},
    {"教三201", "60", "普通教室", "NME"},
    {"教三305", "60", "普通教室", "DMT"},
    {"图书馆研讨室A", "12", "研讨室（需预约）", "NA"},
    {"图书馆研讨室B", "8", "研讨室（需预约）", "D"},
};

// In each row bname has to stay the first field, because directoryPage builds generated names from
// sample[0] by position. An entry with two telephone numbers keeps both in one text, separated by
// a comma.
const std::vector<Row> kDirectory = {
    {{"bname", "党委办公室"}, {"bid", "1"}, {"intr", "010-62000011"}},
    {{"bname", "校长办公室"}, {"bid", "2"}, {"intr", "010-62000012"}},
    {{"bname", "教务处"}, {"bid", "3"}, {"intr", "010-62000021,010-62000022"}},
    {{"bname", "学生工作处"}, {"bid", "4"}, {"intr", "010-62000031"}},
    {{"bname", "研究生院"}, {"bid", "5"}, {"intr", "010-62000041"}},
    {{"bname", "招生办公室"}, {"bid", "6"}, {"intr", "010-62000051"}},
    {{"bname", "就业指导中心"}, {"bid", "7"}, {"intr", "010-62000061"}},
    {{"bname", "财务处"}, {"bid", "8"}, {"intr", "010-62000071"}},
    {{"bname", "后勤服务中心"}, {"bid", "9"}, {"intr", "010-62000081,010-62000082"}},
    {{"bname", "保卫处（24小时）"}, {"bid", "10"}, {"intr", "010-62000110"}},
    {{"bname", "图书馆"}, {"bid", "11"}, {"intr", "010-62000091"}},
    {{"bname", "校医院"}, {"bid", "12"}, {"intr", "010-62000120,010-62000121"}},
    {{"bname", "网络信息中心"}, {"bid", "13"}, {"intr", "010-62000131"}},
    {{"bname", "国际交流处"}, {"bid", "14"}, {"intr", "010-62000141"}},
    {{"bname", "校团委"}, {"bid", "15"}, {"intr", "010-62000151"}},
    {{"bname", "计算机学院办公室"}, {"bid", "16"}, {"intr", "010-62000161"}},
    {{"bname", "数学学院办公室"}, {"bid", "17"}, {"intr", "010-62000171"}},
    {{"bname", "外国语学院办公室"}, {"bid", "18"}, {"intr", "010-62000181"}},
    {{"bname", "物理学院办公室"}, {"bid", "19"}, {"intr", "010-62000191"}},
    {{"bname", "体育部"}, {"bid", "20"}, {"intr", "010-62000201"}},
    {{"bname", "心理健康教育中心"}, {"bid", "21"}, {"intr", "010-62000211"}},
    {{"bname", "宿舍管理中心"}, {"bid", "22"}, {"intr", "010-62000221"}},
    {{"bname", "一卡通服务中心"}, {"bid", "23"}, {"intr", "010-62000231"}},
    {{"bname", "校车服务"}, {"bid", "24"}, {"intr", "010-62000241"}},
};
// The server alone sets the page size; a request carries just the page number. With the 24 sample
// entries, pages 1 and 2 are full, page 3 has four rows, and page 4 is empty.
constexpr std::size_t kDirectoryPage = 10;

// School news, newest first; each item's age in hours.
struct News {
    // Unique, and higher for newer items. newsPage pages by comparing ids and never looks at the
    // age, and the item's page and picture addresses are built from the id.
    int id;
    // Subtracted from the time of the request, so the list looks equally fresh on any day. The
    // published time of an item therefore moves along with the clock between requests.
    int hoursAgo;
    const char* kind;
    const char* title;
    const char* summary;
    bool picture;
};

// Two functions rely on the newest-first order. newsPage stops as soon as it has enough rows, and
// articlePage takes the following entry as the next older article. The second entry is also the
// sample that generated news is copied from.
const News kNews[] = {
    {126, 2, "校园", "我校举办第十二届校园科技文化节",
     "为期两周的科技文化节今日开幕，共设学术报告、创新作品展等八个板块。", true},
    {125, 9, "通知", "关于做好本学期期中教学检查工作的通知",
     "期中教学检查将于第八周至第九周进行，请各学院按要求做好准备。", false},
    {124, 20, "学术", "计算机学院举办人工智能前沿学术报告会", "报告会邀请多位校外专家，围绕大模型与智能计算展开交流。",
     true},
    {123, 30, "通知", "图书馆考试周延长开放时间的通知", "考试周期间，图书馆自习区开放至 23:00，请同学们合理安排时间。",
     false},
    {122, 44, "校园", "我校学子在全国大学生数学建模竞赛中获佳绩", "我校代表队获得国家一等奖 2 项、二等奖 5 项。", true},
    {121, 52, "就业", "春季校园招聘双选会本周六举行", "本次双选会共有 260 余家用人单位参会，提供岗位 4000 余个。",
     false},
    {120, 70, "通知", "关于全国大学英语四、六级考试报名的通知",
     "报名时间为本周一至下周五，请登录报名系统完成报名与缴费。", false},
    {119, 80, "校园", "校运动会开幕式彩排安排", "各学院方阵请于周四下午在东区田径场参加彩排。", true},
    {118, 95, "学术", "“青年学者论坛”第 35 期：从量子力学到量子计算",
     "物理学院孙伟副教授将介绍量子计算的基本原理与发展现状。", false},
    {117, 110, "后勤", "学生公寓热水供应时间调整", "自下周一起，学生公寓热水供应时间调整为 6:30-23:30。", false},
    {116, 130, "校园", "我校志愿者服务社区老人活动获表彰", "青年志愿者协会的“银龄陪伴”项目被评为市级优秀志愿服务项目。",
     true},
    {115, 150, "通知", "关于开展学生医保参保登记的通知", "未参保的同学请于月底前到校医院办理参保登记。", false},
    {114, 170, "学术", "数学学院举办概率统计青年教师讲课比赛", "比赛共有 12 位青年教师参加，学生代表担任评委。", false},
    {113, 190, "校园", "春日校园：樱花大道迎来最佳观赏期", "樱花大道的百余株樱花盛开，吸引众多师生驻足。", true},
    {112, 215, "就业", "就业指导中心开设简历门诊", "每周二、周四下午，就业指导老师一对一修改简历。", false},
    {111, 240, "通知", "关于网络信息中心系统维护的通知", "本周六 0:00-6:00 校园网认证系统维护，期间可能无法登录。",
     false},
    {110, 260, "校园", "第二届“书香校园”读书月活动启动", "活动包括好书推荐、读书分享会和征文比赛。", true},
    {109, 290, "学术", "外国语学院举办英语演讲比赛决赛", "来自各学院的 16 名选手进入决赛。", false},
    {108, 320, "通知", "关于选拔交换生赴海外合作院校学习的通知", "下学年交换项目开始报名，详情请咨询国际交流处。",
     false},
    {107, 350, "校园", "食堂新增特色窗口，南北风味任你选", "第二食堂二楼新开设西北面食与广式小吃窗口。", true},
    {106, 380, "后勤", "校车春季运行时刻表", "校车运行时间调整，周末增开往返地铁站班次。", false},
    {105, 420, "学术", "计算机学院本科生科研训练项目立项名单公示", "共 38 个项目获批立项，公示期为一周。", false},
    {104, 460, "校园", "我校篮球队获得省大学生篮球联赛冠军", "经过七场比赛，我校男篮以全胜战绩夺冠。", true},
    {103, 500, "通知", "关于寒假返校学生健康监测的通知", "返校后请按要求在线填报健康信息。", false},
    {102, 540, "校园", "新学期开学典礼隆重举行", "校长寄语同学们珍惜时光、勤学笃行。", true},
    {101, 600, "通知", "新学期教材领取安排", "请各班学习委员于开学第一周到教材中心领取教材。", false},
};

// Roll call and lectures: what the student sees and which code the teacher shows.
struct RollCall {
    // rollCallRows finds the course, the room and the stored check-in by this id, and it forms the
    // end of the memory key, as in "rollcall.CS2101".
    const char* kcid;
    const char* periods;
    const char* state;  // "-1" not yet, "0" open, "1" done
};

// The open roll call must stay the first entry and the only open one: Checkin_stu records each
// successful check-in for entry 0, while DmStuGetState hands out the same check-in id for an entry
// with state "0".
const RollCall kRollCalls[] = {
    {"CS2101", "1-2", "0"},
    {"EN2104", "3-4", "1"},
    {"MA2103", "7-8", "-1"},
};

// A lecture has two keys. The state query looks it up by number, the check-in by checkin, and the
// list sends both so that a client can use either.
struct Lecture {
    const char* number;
    const char* checkin;
    const char* topic;
    const char* speaker;
    int day, hour, minute;  // relative to today
    const char* place;
    const char* intro;
    const char* state;  // the answer to "may I check in": "-1" not yet, "-2" over, else open
};

// The days count from today, so one lecture is always this evening, one was two days ago and one
// comes in six days. The state is fixed text and isn't worked out from the time, so day and state
// have to be changed together.
const Lecture kLectures[] = {
    {"JZ2603", "JQ2603", "人工智能的前沿与挑战", "林志远 教授", 0, 19, 0, "图书馆报告厅",
     "介绍大模型、具身智能等人工智能前沿方向，以及它们带来的机遇与挑战。", "0"},
    {"JZ2602", "JQ2602", "大学生职业生涯规划与就业指导", "黄丽 老师", -2, 14, 30, "学生活动中心二楼",
     "从自我认知、行业了解到简历与面试，帮助同学们尽早规划职业方向。", "-2"},
    {"JZ2604", "JQ2604", "从量子力学到量子计算", "孙伟 副教授", 6, 19, 0, "物理楼报告厅",
     "从薛定谔方程讲起，介绍量子比特、量子门与量子计算机的发展现状。", "-1"},
};

// In-class quizzes: courses, their papers, and each paper's questions with the key.
struct QuizCourse {
    // The key a client sends back as jxbcode to get the papers of the course; it must equal the
    // course field of those papers. It is separate from kcid, which leads to the name and the
    // room.
    const char* code;
    const char* kcid;
    const char* periods;
};

const QuizCourse kQuizCourses[] = {{"KS21301", "CS2101", "1-2"}, {"KS21302", "CS2102", "3-4"}};

// The middle level of the quiz data: course holds a quiz course's code, and id is what the
// questions carry in their paper field. A paper without questions can be listed, but committing it
// is answered as an unknown paper.
struct Paper {
    const char* course;
    const char* id;
    const char* title;
    const char* chapter;
    int day, hour, minute;  // when it opened, relative to today
};

const Paper kPapers[] = {
    {"KS21301", "P3101", "第三章 栈和队列 随堂测验", "第三章", 0, 8, 10},
    {"KS21301", "P3102", "第二章 线性表 小测", "第二章", -14, 8, 10},
    {"KS21302", "P3201", "命题逻辑 随堂测验", "第一章", -21, 10, 5},
};

// questionRows sends everything here but the key, which is used only in commitAnswers to mark the
// answers.
struct Question {
    const char* paper;
    const char* id;
    const char* type;  // "单选题", "多选题", "判断题"
    const char* text;
    // True-or-false questions leave this empty, and the language then sets all four pointers to
    // null. questionRows relies on that to leave out the option columns.
    const char* options[4];
    const char* key;  // letters ("B", "ABD") or "对" / "错"
};

// Question ids have to be unique within a paper, since commitAnswers finds an answer by the id and
// a dot. The order here is the order the student sees.
const Question kQuestions[] = {
    {"P3101", "11", "单选题", "栈的插入和删除操作在（  ）进行。", {"栈底", "栈顶", "任意位置", "指定位置"}, "B"},
    {"P3101", "12", "多选题", "下列数据结构中，属于线性结构的有（  ）。", {"栈", "队列", "二叉树", "线性表"}, "ABD"},
    {"P3101", "13", "判断题", "循环队列可以解决顺序队列的“假溢出”问题。", {}, "对"},
    {"P3101",
     "14",
     "单选题",
     "一个栈的入栈序列为 1,2,3,4,5，则不可能的出栈序列是（  ）。",
     {"5,4,3,2,1", "4,5,3,2,1", "4,3,5,1,2", "1,2,3,4,5"},
     "C"},
    {"P3101", "15", "判断题", "队列的特点是先进后出。", {}, "错"},
    {"P3102",
     "21",
     "单选题",
     "在单链表中，删除 p 所指结点的后继结点，应执行（  ）。",
     {"p->next = p->next->next", "p = p->next", "p->next = p", "p = p->next->next"},
     "A"},
    {"P3102", "22", "判断题", "顺序表的随机存取时间复杂度为 O(1)。", {}, "对"},
    {"P3102",
     "23",
     "多选题",
     "与顺序表相比，链表的优点有（  ）。",
     {"插入删除不需移动元素", "可随机存取", "不必事先估计存储空间", "存储密度更高"},
     "AC"},
    {"P3201",
     "31",
     "单选题",
     "设 p：今天下雨，q：我带伞，则“只有下雨我才带伞”符号化为（  ）。",
     {"p→q", "q→p", "p∧q", "p↔q"},
     "B"},
    {"P3201", "32", "判断题", "命题公式 p∨¬p 是重言式。", {}, "对"},
    {"P3201",
     "33",
     "多选题",
     "下列联结词组中，是全功能联结词集的有（  ）。",
     {"{¬, ∧}", "{¬, ∨}", "{∧, ∨}", "{↑}"},
     "ABD"},
};

// ---- Reading the tables ----

const Course& courseOf(const std::string& kcid) {
    // A plain scan over a short table. The returned reference points into static data, so callers
    // may keep it.
    for (const auto& course : kCourses)
        if (kcid == course.kcid) return course;
    // An unknown id gives the first course, so that a caller always gets a valid reference. A
    // mistyped kcid in another table therefore doesn't fail; its rows appear under the name of the
    // first course.
    return kCourses[0];
}

// "1-16周", "1-15周(单)", "8-11周(双)": whether teaching week `week` is one of them.
bool heldIn(const char* weeks, int week) {
    // strtol stops at the first character that is not a digit and leaves end there. For "1-15周(单)"
    // it reads 1 and stops at the hyphen, and the second call reads 15. Without a hyphen, as in
    // "8周", the last week equals the first.
    char* end = nullptr;
    const long first = std::strtol(weeks, &end, 10);
    const long last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : first;
    if (week < first || week > last) return false;
    // Odd and even apply only inside the range checked above. Week 7 of "1-15周(单)" passes because
    // 7 % 2 is 1, week 8 does not, and week 17 has already been refused.
    if (std::strstr(weeks, "单")) return week % 2 == 1;
    if (std::strstr(weeks, "双")) return week % 2 == 0;
    return true;
}

// The school year and term of a day: the autumn term from August to January.
struct Term {
    // startYear is the calendar year in which the school year begins, also for the spring term,
    // which falls in the following calendar year. term is 1 for autumn and 2 for spring.
    int startYear, term;
    std::string label() const {
        return std::to_string(startYear) + "-" + std::to_string(startYear + 1) + "-" + std::to_string(term);
    }
    std::string schoolYear() const { return std::to_string(startYear) + "-" + std::to_string(startYear + 1); }
    Term before(int terms) const {
        Term t = *this;
        // Going back from term 2 stays in the same school year; going back from term 1 lands in
        // term 2 of the year before. Three steps back from term 2 of year Y give term 1 of Y, term
        // 2 of Y-1 and term 1 of Y-1.
        for (int i = 0; i < terms; ++i) t = t.term == 2 ? Term{t.startYear, 1} : Term{t.startYear - 1, 2};
        return t;
    }
};

Term termOf(const Today& today) {
    const auto parts = fnd::dateParts(today.now());
    // From August on, the school year starts in the current calendar year. January still belongs
    // to the autumn term that began the year before, and February to July are the second term of
    // that same school year.
    if (parts.month >= 8) return {parts.year, 1};
    if (parts.month == 1) return {parts.year - 1, 1};
    return {parts.year - 1, 2};
}

// Days from today to the Monday that began the term.
int daysToTermStart(const Today& today) { return today.daysTo(1 - kTeachingWeek, 1); }

// The timetable row of a lesson.
Row weekRow(const Lesson& lesson) {
    // Looked up for the name, the teacher, the weeks and the chat group, which the lesson itself
    // doesn't hold.
    const auto& course = courseOf(lesson.kcid);
    // The end time comes from the last period, first + count - 1. CS2108 with first 5 and count 3
    // starts with period 5 at 14:00 and ends with period 7 at 16:45. Extend1 carries the number of
    // periods here; todayRows gives that field another meaning and removes it first.
    return {{"Kcid", course.kcid},
            {"Lesson", course.name},
            {"Teacher", course.teacher},
            {"Classroom", lesson.room},
            {"Week", std::to_string(lesson.day)},
            {"Occupancy", std::to_string(lesson.first)},
            {"Extend1", std::to_string(lesson.count)},
            {"Begintime", kPeriodTimes[lesson.first][0]},
            {"Endtime", kPeriodTimes[lesson.first + lesson.count - 1][1]},
            {"Weeknum", course.weeks},
            {"Bid", course.group},
            {"Bname", course.groupName},
            {"Extend3", course.teacherId}};
}

// Lets a client place the week numbers on real dates: the term label, the current week and the
// Monday the term began on. GetScheduleList puts this row before the lessons, so a reader of that
// answer must not take the first row for a lesson.
Row calendarRow(const Today& today) {
    return {{"XiaoLi_XueNian", termOf(today).label()},
            {"Week", std::to_string(kTeachingWeek)},
            {"XiaoLi_TermStart", today.date(daysToTermStart(today)) + " 00:00:00"},
            {"XiaoLi_Count", std::to_string(kPeriodsPerDay)}};
}

// Takes both the day and the week, because a lesson on the right weekday may pause that week. The
// pointers lead into the static lesson table and stay valid after the call; no match gives an
// empty list.
std::vector<const Lesson*> lessonsOn(int day, int week) {
    std::vector<const Lesson*> found;
    for (const auto& lesson : kLessons)
        if (lesson.day == day && heldIn(courseOf(lesson.kcid).weeks, week)) found.push_back(&lesson);
    return found;
}

// The latest arrangements: today's lessons ("Id" 1), tomorrow's ("Id" 3) and tomorrow's exam.
std::vector<Row> todayRows(const Today& today) {
    std::vector<Row> rows;
    // Sunday is 7, and 7 % 7 + 1 gives 1, so the day after Sunday is Monday; Wednesday gives 3 % 7
    // + 1 = 4. Only that step to Monday enters a new teaching week, which the next line adds.
    const int tomorrow = today.weekday() % 7 + 1;
    const int tomorrowsWeek = kTeachingWeek + (tomorrow == 1 ? 1 : 0);
    for (const auto& [day, week, id] :
         {std::tuple{today.weekday(), kTeachingWeek, "1"}, std::tuple{tomorrow, tomorrowsWeek, "3"}}) {
        for (const Lesson* lesson : lessonsOn(day, week)) {
            Row row = weekRow(*lesson);
            // In this list the field marks a changed lesson, while weekRow has filled it with the
            // number of periods. If it stayed, each lesson would carry the mark.
            std::erase_if(row, [](const auto& field) { return field.first == "Extend1"; });  // "rescheduled"
            row.emplace_back("Id", id);
            // The change shows in three places: the note on the old time, the note on the new
            // room, and the Classroom field itself, overwritten in place so that the row holds one
            // room. The old time is fixed text for a Tuesday lesson in periods 3 and 4, so another
            // course in kRescheduled needs another text.
            if (std::strcmp(lesson->kcid, kRescheduled) == 0) {
                row.emplace_back("Extend1", "原第" + std::to_string(week) + "周周二第3-4节");
                row.emplace_back("Extend2", "教室调整至教一301");
                for (auto& field : row)
                    if (field.first == "Classroom") field.second = "教一301";
            }
            rows.push_back(std::move(row));
        }
    }
    // Added on every request, whatever the weekday, after the lessons of both days. Its Kcid is
    // empty because it is not a lesson from the table. The time and the room are repeated in
    // examRows and have to be kept equal there.
    rows.push_back({{"Kcid", ""},
                    {"Lesson", "离散数学期中考试"},
                    {"Begintime", today.dateTime(1, 14, 0) + "-16:00"},
                    {"Teacher", "赵磊"},
                    {"Classroom", "教二305"},
                    {"Id", "3"}});
    return rows;
}

std::vector<Row> progressRows(const Today& today, const std::string& kcid) {
    std::vector<Row> rows;
    // The end date is the Sunday of the chapter's last week. The term's Monday is day 0, so week 1
    // ends on day 1 * 7 - 1 = 6 and week 7 on day 48.
    for (const auto& chapter : kChapters)
        if (kcid == chapter.kcid)
            rows.push_back({{"Occupancy", std::to_string(chapter.number)},
                            {"Lesson", chapter.content},
                            {"Endtime", today.date(daysToTermStart(today) + chapter.endWeek * 7 - 1)}});
    return rows;
}

std::vector<Row> gradeRows(const Call& c) {
    std::vector<Row> rows;
    // Shared by the sample and the generated list, so both have the same columns. The id is passed
    // separately because generated rows repeat the courses and need ids of their own. Extend4
    // joins the start year and the term without a separator, while Extend5 and Extend6 hold them
    // apart.
    const auto row = [&](const Grade& grade, const std::string& id) {
        const Term term = termOf(c.today).before(grade.termsAgo);
        rows.push_back({{"Extend2", grade.name},
                        {"Extend3", grade.mark},
                        {"Extend4", std::to_string(term.startYear) + std::to_string(term.term)},
                        {"Extend5", term.schoolYear()},
                        {"Extend6", std::to_string(term.term)},
                        {"Extend7", id},
                        {"Extend8", grade.english},
                        {"Extend9", grade.kind},
                        {"Extend10", grade.credit},
                        {"Extend11", grade.remark}});
    };
    // n generated grades: the sample's courses over again, spread over the eight terms before this one.
    if (const std::size_t n = c.student.lists.grades) {
        // i * 8 / n rounds down to 0 to 7 and so spreads the rows evenly over 1 to 8 terms ago,
        // newest first. With n = 20, row 0 gets 1, row 3 gets 1 + 24 / 20 = 2, and row 19 gets 1 +
        // 152 / 20 = 8. The multiplication has to come before the division, or each row would get
        // 1.
        for (std::size_t i = 0; i < n; ++i) {
            Grade grade = kGrades[i % std::size(kGrades)];
            grade.termsAgo = 1 + static_cast<int>(i * 8 / n);
            row(grade, "G" + std::to_string(i + 1));
        }
        return rows;
    }
    for (const auto& grade : kGrades) row(grade, grade.id);
    return rows;
}

// The common form of the simple two-column lists. The order of the pairs is kept, and the meaning
// of each column is left to the list, so for next term's courses the first column is the detail
// line and the second the course.
std::vector<Row> pairRows(const Pairs& pairs) {
    std::vector<Row> rows;
    for (const auto& [first, second] : pairs) rows.push_back({{"Extend1", first}, {"Extend2", second}});
    return rows;
}

std::vector<Row> studyStateRows(const Today& today) {
    // Three terms back is the oldest term in the sample grades, so the year of entry agrees with
    // the grade list. The class name uses the year without its first two digits: a start year
    // ending in 24 gives "24" followed by "02班".
    const Term entry = termOf(today).before(3);
    const std::string year = std::to_string(entry.startYear);
    return pairRows({{"学籍状态", "在校注册"},
                     {"年级", year + "级"},
                     {"学院", "计算机学院"},
                     {"专业", "计算机科学与技术"},
                     {"班级", "计科" + year.substr(2) + "02班"},
                     {"辅导员", "黄丽"},
                     {"已修学分 / 毕业要求", "68 / 160"},
                     {"学业预警", "无"}});
}

// daysTo takes weeks from now and a weekday. From week 7, nine weeks on is the Saturday of week 16
// and ten weeks on is week 17, just after the courses that end in week 16. The first row describes
// the same exam as the last row of todayRows.
std::vector<Row> examRows(const Today& today) {
    return pairRows({
        {"离散数学（期中）", today.dateTime(1, 14, 0) + "-16:00  教二305  座位 17"},
        {"大学英语四级（CET-4）", today.dateTime(today.daysTo(9, 6), 9, 0) + "-11:20  外语楼  准考证另行下发"},
        {"数据结构（期末）", today.dateTime(today.daysTo(10, 1), 9, 0) + "-11:00  教二201"},
        {"概率论与数理统计（期末）", today.dateTime(today.daysTo(10, 3), 14, 0) + "-16:00  教一103"},
    });
}

// The next class period still to begin at the moment of the request, 0 when none is left.
int nextPeriod(const Today& today) {
    // Comparing as text gives the order of time because both sides are 24-hour times with
    // two-digit hours and minutes. The fixed locale keeps the user's own settings from changing
    // that form.
    const std::string now = fnd::DateFormatter("HH:mm", "en_US_POSIX").format(today.now());
    // The comparison is strict, so a period that begins this very minute no longer counts: at
    // 08:00 the answer is 2. At 13:00 it is 5, which starts at 14:00, and from 21:45 on it is 0.
    for (int p = 1; p <= kPeriodsPerDay; ++p)
        if (now < kPeriodTimes[p][0]) return p;
    return 0;
}

// The letter picks the wording and, for the sample rooms, also the rooms. The clock affects just
// the wording of N; which rooms belong to it is fixed in the table.
std::vector<Row> classroomRows(const Call& c, char period) {
    std::string when;
    switch (period) {
    case 'N': {
        const int next = nextPeriod(c.today);
        when = next ? "第" + std::to_string(next) + "节（" + kPeriodTimes[next][0] + "）空闲"
                    : "今日课程已结束，全部空闲";
        break;
    }
    case 'D': when = "全天空闲（第1-12节）"; break;
    case 'M': when = "上午空闲（第1-4节）"; break;
    case 'A': when = "下午空闲（第5-8节）"; break;
    case 'E': when = "晚上空闲（第9-12节）"; break;
    // The remaining letter is T, tomorrow, the only one whose text names a date.
    default: when = c.today.date(1) + " 全天空闲"; break;
    }
    // The room text as a part of the room's name, blanks around it ignored.
    std::string wanted = c.request.text("jsmc");
    // Text made of blanks only is handled too: the search gives npos, this line clears the string,
    // and in the next line npos + 1 wraps to 0. An empty text is then found in every name, so no
    // search text means no filter.
    wanted.erase(0, wanted.find_first_not_of(' '));
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    std::vector<Row> rows;
    if (const std::size_t n = c.student.lists.classrooms) {
        // Generated rooms repeat the 14 sample rooms with a round number: i = 0 gives the first
        // room with "-1" and i = 14 the same room with "-2". The period letters are not checked
        // here, so n counts the rooms before the name filter, whichever operation asks.
        for (std::size_t i = 0; i < n; ++i) {
            const Room& room = kRooms[i % std::size(kRooms)];
            const std::string name = room.name + std::string("-") + std::to_string(i / std::size(kRooms) + 1);
            if (name.find(wanted) != std::string::npos)
                rows.push_back({{"Extend1", name}, {"Extend2", when + "  " + room.seats + "座  " + room.kind}});
        }
        return rows;
    }
    for (const auto& room : kRooms)
        if (std::strchr(room.periods, period) && std::string(room.name).find(wanted) != std::string::npos)
            rows.push_back({{"Extend1", room.name}, {"Extend2", when + "  " + room.seats + "座  " + room.kind}});
    return rows;
}

std::vector<Row> directoryPage(const Call& c, long page) {
    std::vector<Row> rows;
    // A page number below 1 is read as the first page. Without this, the subtraction below would
    // go negative and turn into a huge unsigned offset.
    if (page < 1) page = 1;
    const std::size_t from = static_cast<std::size_t>(page - 1) * kDirectoryPage;
    if (const std::size_t n = c.student.lists.directory) {
        // Both limits are needed: the end of the list and the end of the page. A page beyond the
        // last one enters the loop not once and gives an empty list.
        for (std::size_t i = from; i < n && i < from + kDirectoryPage; ++i) {
            const Row& sample = kDirectory[i % kDirectory.size()];
            const std::string number = std::to_string(i + 1);
            // The number is filled up with zeros to seven digits, so 37 becomes 0000037 after the
            // fixed beginning. The min keeps the unsigned subtraction from wrapping round when the
            // number itself is longer than seven digits.
            rows.push_back(
                {{"bname", sample[0].second + "第" + number + "办公室"},
                 {"bid", number},
                 {"intr", "010-6" + std::string(7 - std::min<std::size_t>(7, number.size()), '0') + number}});
        }
        return rows;
    }
    for (std::size_t i = from; i < kDirectory.size() && i < from + kDirectoryPage; ++i) rows.push_back(kDirectory[i]);
    return rows;
}

// The path matches the "news/" page handler in makeNewsService, which reads the id and the ending
// back out of it. baseURL is joined directly, so it has to end with a slash.
std::string newsURL(const Call& c, int id, const char* suffix) {
    return c.baseURL + "news/" + std::to_string(id) + suffix;
}

Row newsRow(const Call& c, const News& news) {
    const auto published = c.today.now() - std::chrono::hours(news.hoursAgo);
    // The picture fields hold addresses, the large one in Extend1 and the small one in Teacher,
    // and are empty without a picture. Extend2 says the same as a flag. Begintime and Week come
    // from one calculated moment, so they can't name different days.
    return {{"Id", std::to_string(news.id)},
            {"Bname", news.title},
            {"Lesson", news.summary},
            {"Begintime", fnd::DateFormatter("yyyy-MM-dd HH:mm", "en_US_POSIX").format(published)},
            {"Kcid", news.kind},
            {"Week", fnd::DateFormatter("yyyy-MM-dd", "en_US_POSIX").format(published)},
            {"Extend1", news.picture ? newsURL(c, news.id, ".png") : ""},
            {"Teacher", news.picture ? newsURL(c, news.id, "s.png") : ""},
            {"Extend2", news.picture ? "1" : "0"},
            {"Weeknum", newsURL(c, news.id, ".html")}};
}

// news_id 0 and topnum 10: the ten newest; news_id n and topnum -10: ten older than n.
std::vector<Row> newsPage(const Call& c) {
    // The sign of topnum gives the direction and its size the greatest number of rows. Negative
    // asks for items older than news_id; otherwise the answer has items newer than news_id, or the
    // newest ones when news_id is 0. Both directions list the newest first.
    const long bound = c.request.number("news_id");
    const long count = c.request.number("topnum", 10);
    std::vector<Row> rows;
    if (const long n = static_cast<long>(c.student.lists.news)) {
        // Ids n down to 1, the newest an hour old and each older one an hour before it.
        const News& sample = kNews[1];
        // Going back starts just below the bound but never above the newest id. With n = 100,
        // news_id 91 and topnum -10, this starts at 90 and the loop ends after 81. A bound of 0 or
        // 1 starts below 1 and gives no rows.
        long id = count < 0 ? std::min(bound - 1, n) : n;
        for (; id >= 1 && static_cast<long>(rows.size()) < std::labs(count); --id) {
            // Ids fall by one each step, so the first id at or below the bound means that
            // everything newer has been listed.
            if (count >= 0 && bound > 0 && id <= bound) break;
            News news = sample;
            news.id = static_cast<int>(id);
            // The newest id n gives 1 hour and id 1 gives n hours, so the times fall in step with
            // the ids.
            news.hoursAgo = static_cast<int>(n - id + 1);
            news.picture = false;
            rows.push_back(newsRow(c, news));
        }
        return rows;
    }
    for (const auto& news : kNews) {
        if (static_cast<long>(rows.size()) >= std::labs(count)) break;
        // A positive count with a bound keeps higher ids: bound 120 gives 126 down to 121. A
        // negative count with the same bound and ten rows gives 119 down to 110. The bound itself
        // is left out both times, so pages don't overlap.
        const bool wanted = count < 0 ? news.id < bound : (bound <= 0 || news.id > bound);
        if (wanted) rows.push_back(newsRow(c, news));
    }
    return rows;
}

// Returns a pointer into the static table, or null for an id not in it. GetNewsDetail and the page
// handler both test for null before using it.
const News* newsById(long id) {
    for (const auto& news : kNews)
        if (news.id == id) return &news;
    return nullptr;
}

// A short fragment without a page frame for GetNewsDetail; the complete page of the same item
// comes from articlePage.
std::string newsArticle(const News& news) {
    return std::string("<h2>") + news.title + "</h2><p>" + news.summary +
           "</p><p>详情请关注学校官网及各学院通知。</p><p style=\"text-align:right\">党委宣传部</p>";
}

// The article page of a news item, as the school's site serves it: a heading, its date, one
// picture (two for an item with a picture in the list), paragraphs, a small table of what
// happens when, and a link to the next older article (the oldest links to the newest).
std::string articlePage(const Call& c, const News& news, const char* charset) {
    const News* next = &kNews[0];
    // The loop stops one short of the end, so i + 1 stays inside the table. The last entry is
    // never compared and keeps the newest as its next one: 126 leads to 125, and 101 leads back to
    // 126.
    for (std::size_t i = 0; i + 1 < std::size(kNews); ++i)
        if (kNews[i].id == news.id) next = &kNews[i + 1];
    const std::string id = std::to_string(news.id);
    const auto published = c.today.now() - std::chrono::hours(news.hoursAgo);
    const std::string date = fnd::DateFormatter("yyyy-MM-dd HH:mm", "en_US_POSIX").format(published);
    // The image address is relative to the page. From "news/126.html" the browser asks for
    // "news/126-1.png", which the same page handler serves. Inside this function the name hides
    // the drawing function used there.
    auto picture = [&](int n, const char* caption) {
        return "<img src=\"" + id + "-" + std::to_string(n) +
               ".png\" width=\"292\" height=\"146\" alt=\"\">"
               "<p class=\"caption\">" +
               caption + "</p>";
    };
    // The text is built in UTF-8 whatever charset says; the argument only fills the meta tag. A
    // caller that names another charset has to convert the result itself, as the page handler does
    // with toGbk.
    std::string html =
        std::string("<!DOCTYPE html><html><head><meta charset=\"") + charset +
        "\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" + news.title +
        "</title><style>"
        "body{margin:0;padding:12px 14px 20px;font-size:16px;line-height:1.6;color:#333;background:#fff}"
        "h1{font-size:21px;line-height:1.35;color:#1d6b3a;margin:4px 0 6px}"
        ".meta{font-size:13px;color:#888;margin:0 0 12px}"
        "h2{font-size:17px;color:#1d6b3a;border-left:4px solid #2e9b57;padding-left:8px;margin:18px 0 8px}"
        "p{margin:0 0 12px}"
        ".caption{font-size:13px;color:#777;text-align:center;margin-top:4px}"
        "table{border-collapse:collapse;width:100%;font-size:14px;margin:4px 0 14px}"
        "th{background:#e8f4ec;color:#1d6b3a}"
        "th,td{border:1px solid #cfd8d3;padding:5px 6px;text-align:left}"
        ".source{text-align:right;color:#666}"
        ".next{border-top:1px solid #e0e0e0;padding-top:10px;font-size:15px}"
        "a{color:#1a66c2}"
        "</style></head><body><h1>" +
        news.title + "</h1><p class=\"meta\">" + news.kind + " · 党委宣传部 · " + date + "</p>" +
        picture(1, "图为活动现场（党委宣传部 摄）") + "<p>" + news.summary +
        "</p><p>学校高度重视此项工作，相关职能部门和各学院密切配合，提前制定方案、明确分工，"
        "确保各项安排落到实处。广大师生积极参与，现场气氛热烈。</p>"
        "<h2>具体安排</h2><table><tr><th>时间</th><th>内容</th><th>地点</th></tr>"
        "<tr><td>第七周周一</td><td>启动与动员</td><td>图书馆报告厅</td></tr>"
        "<tr><td>第七周周三</td><td>集中交流</td><td>学生活动中心</td></tr>"
        "<tr><td>第八周周五</td><td>总结与表彰</td><td>大学生活动中心</td></tr></table>"
        "<p>各学院请按照上述时间组织学生参加，并做好宣传和记录工作。如有疑问，请联系党委宣传部，"
        "电话 010-62000101。</p>";
    // The page handler serves "-2.png" only under this same condition, so the two have to change
    // together or the page would point to an image that isn't found.
    if (news.picture) html += picture(2, "师生参与活动（党委宣传部 摄）");
    html += std::string(
                "<h2>相关说明</h2><p>活动期间请同学们遵守秩序，注意安全；详情请关注学校官网及各学院通知。</p>"
                "<p class=\"source\">党委宣传部</p><p class=\"next\">下一篇：<a href=\"") +
            std::to_string(next->id) + ".html\">" + next->title + "</a></p></body></html>";
    return html;
}

// One article the school's older site still serves in GBK.
constexpr int kGbkArticle = 124;

// GBK needs at most two bytes for a character, so a buffer of twice the UTF-8 length has room to
// spare. ICU returns the length written, and the string is cut to it. A failed conversion gives an
// empty string, so the page would have an empty body.
std::string toGbk(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 2 + 16, '\0');
    const int32_t n = ucnv_convert("GBK", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                   static_cast<int32_t>(utf8.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
    return out;
}

// Roll-call and quiz rows name the weekday in words ("星期三" on the list).
std::string weekdayName(const Today& today) {
    // Index 0 is a filler because weekdays count from 1, Monday, to 7, Sunday. The result is only
    // the last character of the name, such as "三".
    static const char* const kNames[] = {"", "一", "二", "三", "四", "五", "六", "日"};
    return kNames[today.weekday()];
}

std::vector<Row> rollCallRows(const Call& c) {
    std::vector<Row> rows;
    for (const auto& call : kRollCalls) {
        const auto& course = courseOf(call.kcid);
        std::string room = "暂无";
        for (const auto& lesson : kLessons)
            if (std::strcmp(lesson.kcid, call.kcid) == 0) room = lesson.room;
        // Checkin_stu writes this key. Once it is there, the row reports "1" in place of the state
        // from the table, so the list shows the check-in on the next request.
        const bool done = c.memory.get(std::string("rollcall.") + call.kcid).has_value();
        rows.push_back({{"Lesson", course.name},
                        {"Teacher", course.teacher},
                        {"Weeknum", std::to_string(kTeachingWeek)},
                        {"Week", weekdayName(c.today)},
                        {"XiaoLi_JieCi", call.periods},
                        {"Classroom", room},
                        {"Kcid", course.kcid},
                        {"Bid", course.group},
                        {"XiaoLi_XueNian", termOf(c.today).label()},
                        {"State", done ? "1" : call.state}});
    }
    return rows;
}

// The check-in id of the roll call open today.
std::string rollCallId(const Call& c) { return "QD" + c.today.format(0, 0, 0, "yyyyMMdd") + "01"; }

std::vector<Row> lectureRows(const Call& c) {
    std::vector<Row> rows;
    // State here has just two values, "1" for over or already checked in and "0" for the rest,
    // including a lecture that hasn't begun. The finer answer comes from JzStuGetState.
    for (const auto& lecture : kLectures)
        rows.push_back(
            {{"Lesson", lecture.topic},
             {"Teacher", lecture.speaker},
             {"Begintime", c.today.dateTime(lecture.day, lecture.hour, lecture.minute)},
             {"Classroom", lecture.place},
             {"XiaoLi_XueNian", lecture.intro},
             {"Kcid", lecture.number},
             {"Qdztid", lecture.checkin},
             {"State", c.memory.get(std::string("lecture.") + lecture.checkin) || std::strcmp(lecture.state, "-2") == 0
                           ? "1"
                           : "0"}});
    return rows;
}

// One search serves both keys, chosen by the flag. An unknown key gives null, which the callers
// answer as a lecture not yet open.
const Lecture* lectureBy(const std::string& key, bool byCheckin) {
    for (const auto& lecture : kLectures)
        if (key == (byCheckin ? lecture.checkin : lecture.number)) return &lecture;
    return nullptr;
}

std::vector<Row> quizCourseRows(const Call& c) {
    std::vector<Row> rows;
    for (const auto& quiz : kQuizCourses) {
        const auto& course = courseOf(quiz.kcid);
        std::string room;
        // The empty test keeps the first room found, so a course taught in several rooms shows
        // that of its first lesson in the table: CS2101 gives 教二201.
        for (const auto& lesson : kLessons)
            if (std::strcmp(lesson.kcid, quiz.kcid) == 0 && room.empty()) room = lesson.room;
        rows.push_back({{"Lesson", course.name},
                        {"Weeknum", std::to_string(kTeachingWeek)},
                        {"Week", weekdayName(c.today)},
                        {"XiaoLi_JieCi", quiz.periods},
                        {"Classroom", room},
                        {"Bid", quiz.code}});
    }
    return rows;
}

std::vector<Row> paperRows(const Call& c) {
    std::vector<Row> rows;
    // Only the papers of the requested quiz course are listed, in table order. An unknown code
    // gives an empty list and no error.
    for (const auto& paper : kPapers)
        if (c.request.text("jxbcode") == paper.course)
            rows.push_back({{"Lesson", paper.title},
                            {"Extend2", paper.chapter},
                            {"Begintime", c.today.dateTime(paper.day, paper.hour, paper.minute)},
                            {"Kcid", paper.id}});
    return rows;
}

std::vector<Row> questionRows(const Call& c) {
    static const char* const kOptionColumns[] = {"Extend4", "Extend5", "Extend6", "Extend7"};
    std::vector<Row> rows;
    for (const auto& question : kQuestions) {
        if (c.request.text("paperid") != question.paper) continue;
        // The key stays out of the row, so the client can't mark the answers itself. The id sent
        // as Bid is what commitAnswers expects before the dot.
        Row row{{"Bid", question.id}, {"Extend9", question.type}, {"Extend3", question.text}};
        for (int i = 0; i < 4; ++i)
            if (question.options[i]) row.emplace_back(kOptionColumns[i], question.options[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The answer text "11.B|12.C,A,|13.错|" marked against the key; a paper committed with the
// right code is kept as sent.
Result commitAnswers(const Call& c) {
    const std::string paper = c.request.text("id");
    // total counts each question of the paper, also one the answer text leaves out, so a missing
    // answer lowers the score like a wrong one.
    int total = 0, right = 0;
    for (const auto& question : kQuestions) {
        if (paper != question.paper) continue;
        ++total;
        // The id has to stand at the beginning or right after "|". In "111.B|11.A" the text "11."
        // is first found at position 1, after a digit, so the loop moves on and stops at the
        // second item.
        const std::string ps = c.request.text("ps");
        const std::string item = std::string(question.id) + ".";
        std::size_t at = 0;
        while ((at = ps.find(item, at)) != std::string::npos && at != 0 && ps[at - 1] != '|') ++at;
        if (at == std::string::npos) continue;
        // The answer runs up to the next "|". When the last item has none, find gives npos, the
        // length becomes very large, and substr cuts it at the end of the text.
        std::string answer = ps.substr(at + item.size(), ps.find('|', at) - at - item.size());
        std::erase(answer, ',');
        std::string key = question.key;
        // Sorting both sides makes the order of the chosen letters irrelevant: "D,A,B," becomes
        // "DAB" and then "ABD", which equals the key. For "对" and "错" it sorts the bytes of one
        // character, which no longer reads as text but still compares equal when the answers were
        // equal.
        std::sort(answer.begin(), answer.end());
        std::sort(key.begin(), key.end());
        if (answer == key) ++right;
    }
    // The order of the checks decides what is kept: an unknown paper and then a wrong code return
    // before anything is stored. A further commit of the same paper replaces the stored answers.
    if (total == 0) return Result::text("试卷不存在，请返回刷新");
    if (c.request.text("verifycode") != c.student.quizCode) return Result::text("验证码错误，提交失败");
    c.memory.set("quiz." + paper, c.request.text("ps"));
    // The score is rounded down by integer division: 3 of 5 gives 300 / 5 = 60, and 2 of 3 gives
    // 200 / 3 = 66. The division needs total above 0, which the first check ensures.
    return Result::text("提交成功！答对" + std::to_string(right) + "题，共" + std::to_string(total) + "题，得分" +
                        std::to_string(right * 100 / total) + "分");
}

// Joins the request names to the functions above. The handlers don't capture s or op, which are
// local to this function, so they stay usable after the service is returned.
Service makeNewsService() {
    Service s{"news", Soap::V11, {"PELXNewsService.asmx"}, {}, {}};
    auto& op = s.operations;

    // Timetable, calendar and study records.
    op["GetScheduleList"] = [](const Call& c) {
        // Type "1" asks for next week, and anything else, also a missing value, for this one. Only
        // the lessons change: the calendar row keeps naming the current week. XS2111 begins in
        // week 8 and so appears just with type "1".
        const int week = kTeachingWeek + (c.request.text("type") == "1" ? 1 : 0);
        std::vector<Row> rows{calendarRow(c.today)};
        for (int day = 1; day <= 7; ++day)
            for (const Lesson* lesson : lessonsOn(day, week)) rows.push_back(weekRow(*lesson));
        return Result::rows(rows);
    };
    op["GetTodayList"] = [](const Call& c) { return Result::rows(todayRows(c.today)); };
    op["GetLessonProgressList"] = [](const Call& c) {
        return Result::rows(progressRows(c.today, c.request.text("kcid")));
    };
    op["GetMyGrades"] = [](const Call& c) { return Result::rows(gradeRows(c)); };
    op["StudyState"] = [](const Call& c) { return Result::rows(studyStateRows(c.today)); };
    op["NexttermyLesson"] = [](const Call&) { return Result::rows(pairRows(kNextTerm)); };
    op["Exam"] = [](const Call& c) { return Result::rows(examRows(c.today)); };
    op["Mark"] = [](const Call&) { return Result::rows(pairRows(kMarks)); };
    op["Sec"] = [](const Call&) {
        std::vector<Row> rows;
        for (const auto& item : kSecondClassroom) rows.push_back({{"Extend1", item}});
        return Result::rows(rows);
    };

    // Free classrooms, one operation per period.
    for (const auto& [name, period] :
         {std::pair{"ClassroomNextlesoon", 'N'}, std::pair{"ClassroomDay", 'D'}, std::pair{"ClassroomMorning", 'M'},
          std::pair{"ClassroomAfternoon", 'A'}, std::pair{"ClassroomNight", 'E'}, std::pair{"ClassroomNextday", 'T'}}) {
        // A copy for the handler to hold by value, since it runs long after the loop and its list
        // of pairs are gone.
        const char p = period;
        op[name] = [p](const Call& c) { return Result::rows(classroomRows(c, p)); };
    }

    // Directory and news.
    op["GetDeptPhoneByPage_S"] = [](const Call& c) {
        return Result::rows(directoryPage(c, c.request.number("page", 1)), "GroupName");
    };
    op["GetNewsList"] = [](const Call& c) { return Result::rows(newsPage(c)); };
    op["GetNewsDetail"] = [](const Call& c) {
        // The sample table is searched, so an id that isn't in it gives an answer without content.
        const News* news = newsById(c.request.number("newsid"));
        return news ? Result::text(newsArticle(*news)) : Result::none();
    };
    s.pages["news/"] = [](const std::string& rest, const Call& c) -> std::optional<Page> {
        // atol reads the leading digits and ignores the rest, so "126.html", "126-1.png" and
        // "126s.png" all lead to item 126. A path without leading digits gives 0, which no item
        // has.
        const News* news = newsById(std::atol(rest.c_str()));
        if (!news) return std::nullopt;
        if (rest.ends_with(".html")) {
            // The charset stands in three places that have to agree: the content type, the meta
            // tag written by articlePage, and the bytes made by toGbk. If one differs, the Chinese
            // text becomes unreadable.
            if (news->id == kGbkArticle) return Page{"text/html; charset=gbk", toGbk(articlePage(c, *news, "gbk"))};
            return Page{"text/html; charset=utf-8", articlePage(c, *news, "utf-8")};
        }
        // The article's pictures: "<id>-1.png", and "<id>-2.png" for an item with a picture.
        if (rest.ends_with("-1.png") || (news->picture && rest.ends_with("-2.png")))
            return Page{"image/png",
                        picture(640, 320, static_cast<unsigned>(news->id) * 7 + (rest.ends_with("-2.png") ? 3 : 0))};
        // What is left are the list pictures, which exist only for items marked with one. The
        // numbered article pictures have to be tested before this, since their names also end in
        // ".png".
        if (!news->picture) return std::nullopt;
        // The "s" before the ending picks the 160 by 120 picture, and a plain ".png" the 640 by
        // 320 one. These are the two addresses that newsRow sends.
        const bool small = rest.ends_with("s.png");
        if (!small && !rest.ends_with(".png")) return std::nullopt;
        return Page{"image/png", picture(small ? 160 : 640, small ? 120 : 320, static_cast<unsigned>(news->id))};
    };

    // Roll call: the open one takes the teacher's code once.
    op["GetDmScheduList"] = [](const Call& c) { return Result::rows(rollCallRows(c)); };
    op["DmStuGetState"] = [](const Call& c) {
        const std::string kcid = c.request.text("kcid");
        // Translates the table's state into this operation's answers: an open roll call gives its
        // check-in id, one already done gives "-2", and one not yet begun gives "-1", as does an
        // unknown course. The client sends the id back as qdztid to check in.
        for (const auto& call : kRollCalls)
            if (kcid == call.kcid)
                return Result::text(std::strcmp(call.state, "0") == 0   ? rollCallId(c)
                                    : std::strcmp(call.state, "1") == 0 ? "-2"
                                                                        : "-1");
        return Result::text("-1");
    };
    op["Checkin_stu"] = [](const Call& c) {
        // The id is checked first, then the teacher's code, and only then whether the student has
        // already checked in. A wrong code is therefore reported as such even after a successful
        // check-in, and nothing is stored until all three checks pass.
        if (c.request.text("qdztid") != rollCallId(c)) return Result::text("点名签到已结束，无法签到");
        if (c.request.text("authcode") != c.student.rollCallCode) return Result::text("验证码错误，请核对后重新输入");
        const std::string done = std::string("rollcall.") + kRollCalls[0].kcid;
        if (c.memory.get(done)) return Result::text("您已签到，无需重复签到");
        c.memory.set(done, "1");
        return Result::text("签到成功");
    };

    // Lecture check-in.
    op["GetJzlb"] = [](const Call& c) { return Result::rows(lectureRows(c)); };
    op["JzStuGetState"] = [](const Call& c) {
        // Searched by the lecture's number, while the check-in below uses the check-in id. The
        // state is passed on as it stands in the table.
        const Lecture* lecture = lectureBy(c.request.text("jzbh"), false);
        return Result::text(lecture ? lecture->state : "-1");
    };
    op["jz_checkin"] = [](const Call& c) {
        const Lecture* lecture = lectureBy(c.request.text("qdztid"), true);
        // The two closed states are answered before the code is compared, so any other state
        // counts as open. Checking in again with the right code simply stores the same mark once
        // more and succeeds.
        if (!lecture || std::strcmp(lecture->state, "-1") == 0) return Result::text("讲座尚未开始签到");
        if (std::strcmp(lecture->state, "-2") == 0) return Result::text("讲座签到已结束");
        if (c.request.text("authcode") != c.student.lectureCode) return Result::text("验证码错误，签到失败");
        c.memory.set(std::string("lecture.") + lecture->checkin, "1");
        return Result::text("讲座签到成功");
    };

    // In-class quizzes.
    op["GetKsScheduList"] = [](const Call& c) { return Result::rows(quizCourseRows(c)); };
    op["KsStuPaperlist"] = [](const Call& c) { return Result::rows(paperRows(c)); };
    op["KsStuSubjectlist"] = [](const Call& c) { return Result::rows(questionRows(c)); };
    op["KsStuAnswerCommit"] = commitAnswers;
    return s;
}

// Stands at the end for a reason: objects at this level are set up in the order of their
// definition, so the vectors above, such as the directory, exist before the builder is handed
// over.
const ServiceRegistration registration(makeNewsService);

}  // namespace
}  // namespace localschool::newsservice
