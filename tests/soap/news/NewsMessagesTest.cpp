// The news service's messages on their own: request bodies of the irregular operations,
// and how the generic row, the directory row, the student row and their lists are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NewsWire.h"
#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapFaultRecord.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/news/PELXNewsService.h"

namespace {

using newswire::kNs;

// Writes a single record under the given element name, with no header elements. The list holds the
// record's address only, so the record must live until the text has been returned.
std::string envelopeOf(const std::string& element, const SoapRecord& record) {
    return PELXNewsServiceSoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElementsBodyElements(
        {}, {{element, &record}});
}

// The Body's content, as the envelope writer lays it out.
std::string bodyOf(const std::string& element, const SoapRecord& record) {
    std::string text = envelopeOf(element, record);
    auto begin = text.find("  <soap:Body>\n");
    auto end = text.find("  </soap:Body>\n");
    // The whole envelope is returned behind a marker, so a failed comparison shows what was
    // written; cutting with a position that was not found would give misleading text.
    if (begin == std::string::npos || end == std::string::npos) return "no Body: " + text;
    // 14 is the length of the opening Body line: two blanks, the eleven characters of the tag and
    // the newline. It has to change together with the search text above.
    begin += 14;
    return text.substr(begin, end - begin);
}

// The response element of op around inner, read as the engine reads an answer.
template <class Response>
std::optional<soap::BodyParts> readBody(const std::string& bodyInner) {
    // The element name comes from the record type, so the two cannot drift apart:
    // PELXNewsService_GetJzlbResponse gives GetJzlbResponse.
    std::string op(Response::soapTypeName.substr(std::string_view("PELXNewsService_").size()));
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:n=\"" +
        kNs + "\"><soap:Body>" + bodyInner + "</soap:Body></soap:Envelope>";
    // The envelope binds the prefix n to the service namespace, which lets the tests write
    // prefixed elements and type names without declaring them. The lambda needs its return type
    // spelled out, because deserializeNode yields a pointer to the derived type.
    auto parsed = soap::parseAnswer(
        text, op, [](const xmlNode* n) -> std::shared_ptr<SoapRecord> { return Response::deserializeNode(n); });
    // Catches a slip in a test's own XML, which would otherwise look like a reader that found
    // nothing.
    EXPECT_TRUE(parsed.wellFormed) << text;
    return parsed.bodyParts;
}

// Wraps the inner XML in the operation's response element, with the service namespace as default,
// and reads it back through readBody. The result is null when there is no body part or when the
// first one is of another type.
template <class Response>
std::shared_ptr<Response> readResponse(const std::string& responseInner) {
    std::string op(Response::soapTypeName.substr(std::string_view("PELXNewsService_").size()));
    auto parts = readBody<Response>("<" + op + " xmlns=\"" + kNs + "\">" + responseInner + "</" + op + ">");
    if (!parts || parts->empty()) return nullptr;
    return std::dynamic_pointer_cast<Response>(parts->front());
}

// Uses the today-list response as a carrier for any list of generic rows. Null means that either
// the response or its result element was missing; a result without rows is an empty list.
std::shared_ptr<PELXNewsService_ArrayOfPublicStruct> readRows(const std::string& resultInner) {
    auto r = readResponse<PELXNewsService_GetTodayListResponse>("<GetTodayListResult>" + resultInner +
                                                                "</GetTodayListResult>");
    return r ? r->GetTodayListResult : nullptr;
}

// Null unless exactly one row came back, so a row that was lost or doubled fails the caller's
// first check.
std::shared_ptr<PELXNewsService_PublicStruct> readRow(const std::string& rowInner) {
    auto rows = readRows("<PublicStruct>" + rowInner + "</PublicStruct>");
    return rows && rows->PublicStruct.size() == 1 ? rows->PublicStruct[0] : nullptr;
}

// The generic row's properties and elements, in wire order; the property names are the
// keys of rows cached as JSON.
const std::vector<std::pair<std::string, std::string>> kRowColumns = {
    {"myPs", "myPs"},
    {"Id_", "Id"},
    {"XiaoLi_JieCi", "XiaoLi_JieCi"},
    {"XiaoLi_ShiJian", "XiaoLi_ShiJian"},
    {"XiaoLi_XueNian", "XiaoLi_XueNian"},
    {"XiaoLi_Count", "XiaoLi_Count"},
    {"XiaoLi_TermStart", "XiaoLi_TermStart"},
    {"Kcid", "Kcid"},
    {"Occupancy", "Occupancy"},
    {"Lesson", "Lesson"},
    {"Teacher", "Teacher"},
    {"TeacherId", "TeacherId"},
    {"Classroom", "Classroom"},
    {"Week", "Week"},
    {"Begintime", "Begintime"},
    {"Endtime", "Endtime"},
    {"Bid", "Bid"},
    {"Bname", "Bname"},
    {"Weeknum", "Weeknum"},
    {"State", "State"},
    {"Qdztid", "Qdztid"},
    {"Extend1", "Extend1"},
    {"Extend2", "Extend2"},
    {"Extend3", "Extend3"},
    {"Extend4", "Extend4"},
    {"Extend5", "Extend5"},
    {"Extend6", "Extend6"},
    {"Extend7", "Extend7"},
    {"Extend8", "Extend8"},
    {"Extend9", "Extend9"},
    {"Extend10", "Extend10"},
    {"Extend11", "Extend11"},
    {"Extend12", "Extend12"},
    {"Extend13", "Extend13"},
};

// Property and element names are the same for these 19 columns, so a single list serves both for
// checking the description and for building the XML. All are text except ch.
const std::vector<std::string> kStudentColumns = {"mc",   "lb",    "zh",    "sfyx", "djksyq",   "mxdx", "xzdx",
                                                  "bz",   "sfbk",  "lname", "lid",  "describe", "ch",   "sfzh",
                                                  "sfjf", "yzkzh", "ydjc",  "yddg", "blcjlx"};

// Every text column of a row, by property name ("absent" when not set).
std::map<std::string, std::string> textColumns(const SoapRecord& row) {
    // Fields of other types, such as the nested list or a number, are left out, so the size of the
    // map is the number of text columns. The map sorts by name and says nothing about wire order.
    // Test values must avoid the word used for unset columns.
    std::map<std::string, std::string> out;
    soap::visitFields(row, [&](const soap::FieldDescriptor& f, const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::optional<std::string>>)
            out[std::string(f.name)] = v.value_or("absent");
    });
    return out;
}

}  // namespace

// ---- requests ----

TEST(NewsServiceRequests, TodayListEnvelopeIsExact) {
    // Compares the complete envelope, head included; the table of irregular requests below looks
    // only at what is inside the Body.
    PELXNewsService_GetTodayList request;
    request.umcid = 123;
    EXPECT_EQ(envelopeOf("GetTodayList", request),
              newswire::requestEnvelope("    <PELXNewsService:GetTodayList>\n"
                                        "      <PELXNewsService:umcid>123</PELXNewsService:umcid>\n"
                                        "    </PELXNewsService:GetTodayList>\n"));
}

TEST(NewsServiceRequests, IrregularRowsAreWrittenInWireOrderWhateverTheOrderTheyWereSet) {
    const std::string p = "PELXNewsService:";
    // Builds one expected line at field depth. The text is inserted as given, so each case states
    // its escaped form itself.
    auto el = [&](const std::string& name, const std::string& text) {
        return "      <" + p + name + ">" + text + "</" + p + name + ">\n";
    };
    auto open = [&](const std::string& op) { return "    <" + p + op + ">\n"; };
    auto close = [&](const std::string& op) { return "    </" + p + op + ">\n"; };
    // The request is held through its base type so that different operations fit in one table, and
    // the shared pointer keeps each record alive until the loop at the end writes it.
    struct Case {
        std::string op;
        std::shared_ptr<SoapRecord> request;
        std::string body;
    };
    std::vector<Case> cases;
    {  // the user id as text, last although set first
        auto r = std::make_shared<PELXNewsService_Checkin_stu>();
        r->umcid = "1234";
        r->qdztid = "7781";
        r->authcode = "aB 9";
        cases.push_back({"Checkin_stu", r,
                         open("Checkin_stu") + el("authcode", "aB 9") + el("qdztid", "7781") + el("umcid", "1234") +
                             close("Checkin_stu")});
    }
    {  // ps first; id_ travels as "id"; text beyond ASCII as character references
        auto r = std::make_shared<PELXNewsService_KsStuAnswerCommit>();
        // Here the order of assignment is the reverse of the wire order, so a writer that followed
        // assignments would get every line wrong.
        r->id_ = "42";
        r->verifycode = "x7";
        r->umcid = "815";
        r->ps = "11.B|12.C,A,|13.错|";
        cases.push_back({"KsStuAnswerCommit", r,
                         open("KsStuAnswerCommit") + el("ps", "11.B|12.C,A,|13.&#x9519;|") + el("umcid", "815") +
                             el("verifycode", "x7") + el("id", "42") + close("KsStuAnswerCommit")});
    }
    {  // the user id as a number, then the week selector as text
        auto r = std::make_shared<PELXNewsService_GetScheduleList>();
        r->type = "1";
        r->umcid = 315;
        cases.push_back({"GetScheduleList", r,
                         open("GetScheduleList") + el("umcid", "315") + el("type", "1") + close("GetScheduleList")});
    }
    {  // nobody logged in: only the other field goes
        auto r = std::make_shared<PELXNewsService_GetScheduleList>();
        r->type = "1";
        cases.push_back({"GetScheduleList", r, open("GetScheduleList") + el("type", "1") + close("GetScheduleList")});
    }
    {
        auto r = std::make_shared<PELXNewsService_GetNewsList>();
        // Negative numbers keep their sign and need no special form; news_id goes first although
        // it is set second.
        r->topnum = -10;
        r->news_id = 357;
        cases.push_back({"GetNewsList", r,
                         open("GetNewsList") + el("news_id", "357") + el("topnum", "-10") + close("GetNewsList")});
    }
    {  // an empty room text is an empty element, not a missing one
        auto r = std::make_shared<PELXNewsService_ClassroomNextlesoon>();
        r->jsmc = "";
        r->umcid = 7;
        cases.push_back({"ClassroomNextlesoon", r,
                         open("ClassroomNextlesoon") + el("umcid", "7") + "      <" + p + "jsmc/>\n" +
                             close("ClassroomNextlesoon")});
    }
    {  // special characters go out escaped twice; spaces as typed
        auto r = std::make_shared<PELXNewsService_ClassroomDay>();
        // The bare ampersand is the exception to the double escaping: A&B goes out as A&amp;B,
        // while the less-than sign becomes &amp;lt; and the quotes become &amp;quot; in the same
        // text.
        r->jsmc = " A&B <1> \"q\" ";
        cases.push_back({"ClassroomDay", r,
                         open("ClassroomDay") + el("jsmc", " A&amp;B &amp;lt;1&amp;gt; &amp;quot;q&amp;quot; ") +
                             close("ClassroomDay")});
    }
    {
        auto r = std::make_shared<PELXNewsService_SearchStudent>();
        // The number comes first again, and the two characters leave as references to U+5F20 and
        // U+4E09, one for each character.
        r->xh_or_xm = "张三";
        r->mcid = 9;
        cases.push_back(
            {"SearchStudent", r,
             open("SearchStudent") + el("mcid", "9") + el("xh_or_xm", "&#x5F20;&#x4E09;") + close("SearchStudent")});
    }
    {  // lower-case "bid" here, "Bid" in the next
        auto r = std::make_shared<PELXNewsService_KsTeaPaperGetState>();
        r->jxbcode = "j";
        r->bid = "b";
        cases.push_back(
            {"KsTeaPaperGetState", r,
             open("KsTeaPaperGetState") + el("bid", "b") + el("jxbcode", "j") + close("KsTeaPaperGetState")});
        // The column names differ in more than case: jxbcode in the previous record, jxb_code
        // here. Here umcid is set first but written last.
        auto c = std::make_shared<PELXNewsService_KsTeaStudentBk>();
        c->umcid = "1";
        c->Bid = "B";
        c->jxb_code = "jc";
        cases.push_back({"KsTeaStudentBk", c,
                         open("KsTeaStudentBk") + el("Bid", "B") + el("jxb_code", "jc") + el("umcid", "1") +
                             close("KsTeaStudentBk")});
    }
    {  // no user id in these two
        auto r = std::make_shared<PELXNewsService_GetqdAuthCode>();
        r->teacher_name = "王";
        r->lesson_id = "L1";
        cases.push_back(
            {"GetqdAuthCode", r,
             open("GetqdAuthCode") + el("lesson_id", "L1") + el("teacher_name", "&#x738B;") + close("GetqdAuthCode")});
        auto d = std::make_shared<PELXNewsService_KsTeaUncommittedList>();
        // The lesson id and the teacher's name are left at their own order in the case before;
        // this record has a single field, so nothing but tpid may appear in its element.
        d->tpid = "t";
        cases.push_back({"KsTeaUncommittedList", d,
                         open("KsTeaUncommittedList") + el("tpid", "t") + close("KsTeaUncommittedList")});
    }
    // Operations without fields, and a request with nothing set.
    cases.push_back({"Ceshi", std::make_shared<PELXNewsService_Ceshi>(), "    <" + p + "Ceshi/>\n"});
    cases.push_back({"GetSchoolCalendar", std::make_shared<PELXNewsService_GetSchoolCalendar>(),
                     "    <" + p + "GetSchoolCalendar/>\n"});
    cases.push_back({"TeacherSec", std::make_shared<PELXNewsService_TeacherSec>(), "    <" + p + "TeacherSec/>\n"});
    // Naming the operation in the message is needed because every failure in this table reports
    // the same place.
    for (const auto& c : cases) EXPECT_EQ(bodyOf(c.op, *c.request), c.body) << c.op;
}

TEST(NewsServiceRequests, RowsAreWrittenInColumnOrderWithTheirNestedRows) {
    PELXNewsService_PublicStruct row;
    row.Lesson = "高数";
    row.Id_ = "7";
    // An empty string must appear as an empty element at the end, while the many columns that were
    // never set leave no trace between Lesson and Extend13.
    row.Extend13 = "";
    // The nested list is set last but written first, because myPs is the first column. Each level
    // indents by two more blanks, so the inner Week stands four deeper than the outer Id.
    row.myPs = std::make_shared<PELXNewsService_ArrayOfPublicStruct>();
    auto inner = std::make_shared<PELXNewsService_PublicStruct>();
    inner->Week = "3";
    row.myPs->addPublicStruct(inner);
    row.myPs->addPublicStruct(nullptr);  // ignored
    const std::string p = "PELXNewsService:";
    EXPECT_EQ(bodyOf("row", row), "    <" + p +
                                      "row>\n"
                                      "      <" +
                                      p +
                                      "myPs>\n"
                                      "        <" +
                                      p +
                                      "PublicStruct>\n"
                                      "          <" +
                                      p + "Week>3</" + p +
                                      "Week>\n"
                                      "        </" +
                                      p +
                                      "PublicStruct>\n"
                                      "      </" +
                                      p +
                                      "myPs>\n"
                                      "      <" +
                                      p + "Id>7</" + p +
                                      "Id>\n"
                                      "      <" +
                                      p + "Lesson>&#x9AD8;&#x6570;</" + p +
                                      "Lesson>\n"
                                      "      <" +
                                      p +
                                      "Extend13/>\n"
                                      "    </" +
                                      p + "row>\n");
}

// ---- the generic row ----

TEST(NewsServiceRows, ColumnsAreTheStoredNamesInWireOrder) {
    const auto& fields = PELXNewsService_PublicStruct::descriptor().fields;
    // The sizes must agree before the loop indexes both sequences.
    ASSERT_EQ(fields.size(), kRowColumns.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, kRowColumns[i].first);
        EXPECT_EQ(fields[i].element, kRowColumns[i].second);
        // Only the first column is a record; the other 33 are text.
        EXPECT_EQ(fields[i].kind, i == 0 ? soap::FieldKind::Record : soap::FieldKind::Text) << fields[i].name;
    }
    // The addresses are compared, so the nested column must refer to the very same description as
    // the list type. This is what makes rows within rows possible: a row holds a list, whose items
    // are rows again.
    EXPECT_EQ(&fields[0].recordType(), &PELXNewsService_ArrayOfPublicStruct::descriptor());

    // Each column is read from its own element.
    std::string inner;
    // Starts at 1 to skip the nested list, which cannot hold plain text. Every column receives its
    // own number, from c1 in Id to c33 in Extend13, so a value read into the wrong column shows
    // up.
    for (std::size_t i = 1; i < kRowColumns.size(); ++i)
        inner += "<" + kRowColumns[i].second + ">c" + std::to_string(i) + "</" + kRowColumns[i].second + ">";
    auto row = readRow(inner);
    ASSERT_TRUE(row);
    auto columns = textColumns(*row);
    ASSERT_EQ(columns.size(), 33u);
    for (std::size_t i = 1; i < kRowColumns.size(); ++i)
        EXPECT_EQ(columns[kRowColumns[i].first], "c" + std::to_string(i)) << kRowColumns[i].first;
    EXPECT_EQ(row->myPs, nullptr);
}

TEST(NewsServiceRows, RowsReadOnlyTheirOwnColumns) {
    // The map lists by property name only the columns that should be set. The loop below expects
    // all the others to be absent.
    struct Case {
        const char* inner;
        std::map<std::string, std::string> set;
        const char* why;
    };
    const Case cases[] = {
        {"", {}, "no children: every column absent"},
        {"<Id_>1</Id_><id>2</id><ID>3</ID>", {}, "only \"Id\" sets Id_"},
        {"<Lesson/><Teacher></Teacher>", {}, "empty elements stay absent"},
        {"<Foo>x</Foo><Lesson>L</Lesson><n:Bar/><!-- c --> text <Kcid>k</Kcid>",
         {{"Lesson", "L"}, {"Kcid", "k"}},
         "unknown children, comments and text are passed over"},
        {"<Week>1</Week><Week>2</Week>", {{"Week", "2"}}, "the last duplicate wins"},
        {"<Week>1</Week><Week/>", {}, "an empty duplicate clears"},
        {"<n:Lesson>prefixed</n:Lesson>", {{"Lesson", "prefixed"}}, "matched by local name"},
        {"<Lesson xsi:type=\"xsd:string\">typed</Lesson>", {}, "a simple xsi:type reads as absent"},
        {"<Lesson>a &amp;amp; b &amp;lt;c&amp;gt;</Lesson>", {{"Lesson", "a & b <c>"}}, "decoded a second time"},
        {"\n  <Lesson>\n  x\n  </Lesson>\n", {{"Lesson", "\n  x\n  "}}, "inner white space kept"},
    };
    for (const auto& c : cases) {
        auto row = readRow(c.inner);
        ASSERT_TRUE(row) << c.why;
        auto columns = textColumns(*row);
        // Walks all the columns of the row and not just the expected ones, so text that strays
        // into a neighbouring column fails as well.
        for (const auto& [name, value] : columns) {
            auto it = c.set.find(name);
            EXPECT_EQ(value, it == c.set.end() ? "absent" : it->second) << c.why << ": " << name;
        }
        EXPECT_EQ(row->myPs, nullptr) << c.why;
    }
}

TEST(NewsServiceRows, ListsKeepRowsInOrderAndTellAbsentFromEmpty) {
    // A GroupName among the rows is skipped, an empty PublicStruct still counts as a row with
    // nothing set, and the prefixed one is matched by its local name: four elements, three rows.
    auto rows = readRows(
        "<PublicStruct><Id>1</Id></PublicStruct><GroupName><Id>x</Id></GroupName>"
        "<PublicStruct/><n:PublicStruct><Id>3</Id></n:PublicStruct>");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->PublicStruct.size(), 3u);
    EXPECT_EQ(rows->PublicStruct[0]->Id_, "1");
    EXPECT_EQ(rows->PublicStruct[1]->Id_, std::nullopt);
    EXPECT_EQ(rows->PublicStruct[2]->Id_, "3");

    auto empty = readRows("\n   \n");
    ASSERT_TRUE(empty) << "a result without rows is a present, empty list";
    EXPECT_TRUE(empty->PublicStruct.empty());

    // The response itself is present here, so only its result pointer may be null; callers have to
    // check both.
    auto response = readResponse<PELXNewsService_GetTodayListResponse>("<Other/>");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetTodayListResult, nullptr) << "no result element: no list";

    // The first result has one row and the second has two. Two rows at the end mean that the later
    // list replaced the earlier one; appending would give three.
    auto twice = readResponse<PELXNewsService_GetTodayListResponse>(
        "<GetTodayListResult><PublicStruct/></GetTodayListResult>"
        "<GetTodayListResult><PublicStruct/><PublicStruct/></GetTodayListResult>");
    ASSERT_TRUE(twice && twice->GetTodayListResult);
    EXPECT_EQ(twice->GetTodayListResult->PublicStruct.size(), 2u);
}

TEST(NewsServiceRows, NestedRowsAreReadAtEveryDepth) {
    auto row = readRow(
        "<Lesson>top</Lesson><myPs><PublicStruct><Lesson>a</Lesson>"
        "<myPs><PublicStruct><Lesson>a1</Lesson></PublicStruct></myPs></PublicStruct>"
        "<PublicStruct><Lesson>b</Lesson></PublicStruct></myPs>");
    ASSERT_TRUE(row && row->myPs);
    // The inner row a1 must not be counted at this level; it belongs to the list of row a. The
    // same separation applies to Lesson, which occurs at three depths and must keep its own value
    // at each.
    ASSERT_EQ(row->myPs->PublicStruct.size(), 2u);
    EXPECT_EQ(row->myPs->PublicStruct[0]->Lesson, "a");
    ASSERT_TRUE(row->myPs->PublicStruct[0]->myPs);
    ASSERT_EQ(row->myPs->PublicStruct[0]->myPs->PublicStruct.size(), 1u);
    EXPECT_EQ(row->myPs->PublicStruct[0]->myPs->PublicStruct[0]->Lesson, "a1");
    EXPECT_EQ(row->myPs->PublicStruct[1]->Lesson, "b");
    EXPECT_EQ(row->Lesson, "top");

    // An empty element behaves differently by column type: for a text column it means unset, for
    // the nested list it gives a present list without rows.
    auto emptyNested = readRow("<myPs/>");
    ASSERT_TRUE(emptyNested && emptyNested->myPs);
    EXPECT_TRUE(emptyNested->myPs->PublicStruct.empty());
}

TEST(NewsServiceRows, TypedResultsFollowTheNamespaceRegistry) {
    // The registry is shared by the whole process, and the outcome of a typed result depends on
    // the prefix entered for the namespace. The entry is therefore made here and not taken for
    // granted from an earlier binding.
    SoapNamespaceRegistry::sharedInstance().setPrefixForNamespace(kNs, "PELXNewsService");
    auto typed = readResponse<PELXNewsService_TeacherSecResponse>(
        "<TeacherSecResult xsi:type=\"n:ArrayOfPublicStruct\"><PublicStruct/></TeacherSecResult>");
    ASSERT_TRUE(typed && typed->TeacherSecResult);
    EXPECT_EQ(typed->TeacherSecResult->PublicStruct.size(), 1u);

    // The type name without a prefix is not resolved, although the default namespace in force at
    // this point is the service's own.
    auto unprefixed = readResponse<PELXNewsService_TeacherSecResponse>(
        "<TeacherSecResult xsi:type=\"ArrayOfPublicStruct\"><PublicStruct/></TeacherSecResult>");
    ASSERT_TRUE(unprefixed);
    EXPECT_EQ(unprefixed->TeacherSecResult, nullptr);

    // The later element wins even when its type is unknown, so the good list read first is dropped
    // and the result ends as null.
    auto unknownAfterGood = readResponse<PELXNewsService_TeacherSecResponse>(
        "<TeacherSecResult><PublicStruct/></TeacherSecResult>"
        "<TeacherSecResult xsi:type=\"n:NoSuchType\"><PublicStruct/></TeacherSecResult>");
    ASSERT_TRUE(unknownAfterGood);
    EXPECT_EQ(unknownAfterGood->TeacherSecResult, nullptr);

    // For a text result a simple type attribute has the same effect as in a row: the value 88 is
    // present in the XML but the field stays unset.
    auto text = readResponse<PELXNewsService_DmStuGetStateResponse>(
        "<DmStuGetStateResult xsi:type=\"xsd:string\">88</DmStuGetStateResult>");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->DmStuGetStateResult, std::nullopt);

    // The same XML that was read at the start now gives no list, because the namespace has been
    // entered again under another prefix.
    SoapNamespaceRegistry::sharedInstance().setPrefixForNamespace(kNs, "PELXMutualService");
    auto otherService = readResponse<PELXNewsService_TeacherSecResponse>(
        "<TeacherSecResult xsi:type=\"n:ArrayOfPublicStruct\"><PublicStruct/></TeacherSecResult>");
    ASSERT_TRUE(otherService);
    EXPECT_EQ(otherService->TeacherSecResult, nullptr) << "the entry made last holds";
    // Puts the service's own prefix back, since tests that run later in this process see the same
    // registry.
    SoapNamespaceRegistry::sharedInstance().setPrefixForNamespace(kNs, "PELXNewsService");
}

// ---- text results and body parts ----

TEST(NewsServiceAnswers, TextResultsAndBodyParts) {
    struct Case {
        const char* inner;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"<DmStuGetStateResult>-1</DmStuGetStateResult>", "-1"},
        {"<DmStuGetStateResult> -1 </DmStuGetStateResult>", " -1 "},
        {"<DmStuGetStateResult/>", std::nullopt},
        {"", std::nullopt},
        {"<DmStuGetStateResult>a</DmStuGetStateResult><DmStuGetStateResult>b</DmStuGetStateResult>", "b"},
    };
    // Blanks around the value are kept, so a caller comparing with -1 would not match the second
    // case. An empty element and a missing one both read as unset.
    for (const auto& c : cases) {
        auto r = readResponse<PELXNewsService_DmStuGetStateResponse>(c.inner);
        ASSERT_TRUE(r) << c.inner;
        EXPECT_EQ(r->DmStuGetStateResult, c.result) << c.inner;
    }

    // A fault beside two responses: three parts in document order; callers take the first
    // response.
    auto parts = readBody<PELXNewsService_GetJzlbResponse>(
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault>"
        "<GetJzlbResponse xmlns=\"" +
        kNs +
        "\"><GetJzlbResult><PublicStruct/></GetJzlbResult></GetJzlbResponse>"
        "<n:GetJzlbResponse><n:GetJzlbResult/></n:GetJzlbResponse>");
    ASSERT_TRUE(parts);
    // The fault and both responses count, whether the response is written with the default
    // namespace or with a prefix.
    ASSERT_EQ(parts->size(), 3u);
    auto fault = std::dynamic_pointer_cast<SoapFaultRecord>(parts->at(0));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->faultstring, "boom");
    // A response object is filled by hand so that the choice of body part can be checked without a
    // call.
    SoapBindingResponse holder;
    holder.bodyParts = parts;
    auto first = holder.firstBodyPart<PELXNewsService_GetJzlbResponse>();
    ASSERT_TRUE(first && first->GetJzlbResult);
    // The first response holds one row and the second an empty list, so a count of 1 shows that
    // the fault was passed over and the earlier response was taken.
    EXPECT_EQ(first->GetJzlbResult->PublicStruct.size(), 1u);
}

// ---- directory and student rows ----

TEST(NewsServiceRows, DirectoryRows) {
    const auto& fields = PELXNewsService_GroupName::descriptor().fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "bname");
    EXPECT_EQ(fields[1].name, "bid");
    EXPECT_EQ(fields[1].kind, soap::FieldKind::Number);
    EXPECT_EQ(fields[2].name, "intr");

    // The PublicStruct in the middle is ignored although it has a bname, which leaves three
    // directory rows out of four elements.
    auto r = readResponse<PELXNewsService_GetDeptPhoneByPage_SResponse>(
        "<GetDeptPhoneByPage_SResult>"
        "<GroupName><bname>教务处</bname><bid>12</bid><intr>0571-1,0571-2</intr></GroupName>"
        "<PublicStruct><bname>not a directory row</bname></PublicStruct>"
        "<GroupName><bname>保卫处</bname><intr>110</intr></GroupName>"
        "<GroupName><bid/><intr/><bid>x</bid></GroupName>"
        "</GetDeptPhoneByPage_SResult>");
    ASSERT_TRUE(r && r->GetDeptPhoneByPage_SResult);
    const auto& rows = r->GetDeptPhoneByPage_SResult->GroupName;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->bname, "教务处");
    EXPECT_EQ(rows[0]->bid, 12);
    EXPECT_EQ(rows[0]->intr, "0571-1,0571-2");
    EXPECT_EQ(rows[1]->bname, "保卫处");
    EXPECT_EQ(rows[1]->bid, std::nullopt) << "a row without bid still comes through";
    EXPECT_EQ(rows[2]->bname, std::nullopt);
    // This row has bid twice, once empty and once as x. Either of them alone would read as 0,
    // unlike the missing element in the row before.
    EXPECT_EQ(rows[2]->bid, 0) << "a number without leading digits reads as 0";
    EXPECT_EQ(rows[2]->intr, std::nullopt);
}

TEST(NewsServiceRows, StudentRows) {
    const auto& fields = PELXNewsService_Prog::descriptor().fields;
    ASSERT_EQ(fields.size(), kStudentColumns.size());
    std::string inner;
    // The loop checks the description and builds the first row's XML in one pass. Each column gets
    // its position counted from 1, so mc holds 1 and blcjlx holds 19.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, kStudentColumns[i]);
        EXPECT_EQ(fields[i].kind, kStudentColumns[i] == "ch" ? soap::FieldKind::Number : soap::FieldKind::Text);
        inner += "<" + kStudentColumns[i] + ">" + std::to_string(i + 1) + "</" + kStudentColumns[i] + ">";
    }
    auto r = readResponse<PELXNewsService_SearchStudentResponse>(
        "<SearchStudentResult><Prog>" + inner + "</Prog><Prog><ch/></Prog><Prog/><GroupName/></SearchStudentResult>");
    ASSERT_TRUE(r && r->SearchStudentResult);
    const auto& rows = r->SearchStudentResult->Prog;
    // Three Prog elements give three rows, the empty one included; the trailing GroupName is not a
    // student row and adds none.
    ASSERT_EQ(rows.size(), 3u);
    auto texts = textColumns(*rows[0]);
    // 19 columns less the number ch, which textColumns leaves out and which is checked on its own
    // below.
    ASSERT_EQ(texts.size(), 18u);
    for (std::size_t i = 0; i < kStudentColumns.size(); ++i)
        if (kStudentColumns[i] != "ch") {
            EXPECT_EQ(texts[kStudentColumns[i]], std::to_string(i + 1));
        }
    // ch is at index 12 of the column list, so the loop wrote 13 into it; it is compared as a
    // number, not as text.
    EXPECT_EQ(rows[0]->ch, 13);
    EXPECT_EQ(rows[1]->ch, 0) << "an empty number element reads as 0";
    // The last row has no ch element at all, so the field is unset and can be told apart from the
    // 0 of the row before.
    EXPECT_EQ(rows[2]->ch, std::nullopt);
}
