// The main service's messages on the wire: request bodies written from the records, and
// answers read back into them.
#include <gtest/gtest.h>

#include <string>

#include "soap/core/SoapAnswer.h"
#include "soap/main/PELXMainService.h"

namespace {

// The Body of the envelope that carries record r under the element name.
std::string bodyOf(const std::string& name, const SoapRecord& r) {
    // The list holds a plain pointer to r, so the record has to live until the envelope has been
    // serialized; text is a separate string and does not depend on it afterwards.
    soap::ElementList body{{name, &r}};
    std::string text =
        PELXMainServiceSoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElementsBodyElements({}, body);
    // Both markers include their indentation and line break, so the slice starts at the four
    // blanks before the request element and ends after its last newline. The expected strings
    // below have to match those blanks exactly.
    const std::string open = "  <soap:Body>\n", close = "  </soap:Body>\n";
    auto from = text.find(open), to = text.find(close);
    // Returning the whole envelope instead of an empty string makes the caller's comparison fail
    // with the text that was really produced.
    if (from == std::string::npos || to == std::string::npos) return "no Body in: " + text;
    return text.substr(from + open.size(), to - from - open.size());
}

// Reads the answer of operation op whose response element holds inner.
template <class Response>
std::shared_ptr<Response> readAnswer(const std::string& op, const std::string& inner) {
    // The response element declares the service namespace as its default, so the unprefixed
    // elements in inner belong to it too. The xsi and xsd prefixes are declared here because one
    // test passes an xsi:type attribute inside inner.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><" +
        op + "Response xmlns=\"" + std::string(soap::kServiceNamespaceURI) + "\">" + inner + "</" + op +
        "Response></soap:Body></soap:Envelope>";
    // The reader callback is tied to Response, and its result is widened to SoapRecord because the
    // parser collects body parts of any record type.
    auto parsed = soap::parseAnswer(xml, op + "Response", [](const xmlNode* n) {
        return std::shared_ptr<SoapRecord>(Response::deserializeNode(n));
    });
    EXPECT_TRUE(parsed.wellFormed);
    // A fatal ASSERT cannot be used in a function that returns a value, so this records a failure
    // and returns null. Callers must therefore assert the pointer before they look inside it.
    if (!parsed.bodyParts || parsed.bodyParts->size() != 1) {
        ADD_FAILURE() << "no single response record in " << xml;
        return nullptr;
    }
    // The cast gives null if the part is of another record type. On success it shares ownership,
    // so the record stays alive after parsed is gone.
    return std::dynamic_pointer_cast<Response>(parsed.bodyParts->at(0));
}

}  // namespace

// The kinds of request row, each written once: numbers with a sign or a fraction, texts with
// characters that need escaping or lie beyond ASCII, empty texts, absent fields, "_" fields.
TEST(MainServiceMessages, RequestBodies) {
    PELXMainService_contentinsert_school reply;
    reply.content = "已收到 a&b";
    reply.mcid = 42;
    reply.tomcid = -101;
    reply.sendtime = "2026-12-12 14:00:00";
    reply.phoneno = "10086";
    reply.destaddr = "<x>";
    reply.msgcontent = "已收到 a&b";
    // Characters beyond ASCII leave as hexadecimal references, so 已 becomes &#x5DF2;. A plain
    // ampersand is escaped once, but angle brackets go through two steps: < becomes &lt; and then
    // its ampersand is escaped, giving &amp;lt; on the wire.
    EXPECT_EQ(bodyOf("contentinsert_school", reply),
              "    <PELXMainService:contentinsert_school>\n"
              "      <PELXMainService:content>&#x5DF2;&#x6536;&#x5230; a&amp;b</PELXMainService:content>\n"
              "      <PELXMainService:mcid>42</PELXMainService:mcid>\n"
              "      <PELXMainService:tomcid>-101</PELXMainService:tomcid>\n"
              "      <PELXMainService:sendtime>2026-12-12 14:00:00</PELXMainService:sendtime>\n"
              "      <PELXMainService:phoneno>10086</PELXMainService:phoneno>\n"
              "      <PELXMainService:destaddr>&amp;lt;x&amp;gt;</PELXMainService:destaddr>\n"
              "      <PELXMainService:msgcontent>&#x5DF2;&#x6536;&#x5230; a&amp;b</PELXMainService:msgcontent>\n"
              "    </PELXMainService:contentinsert_school>\n");

    // Numbers with a fraction; the seventh field left out.
    PELXMainService_getLong_B whereabouts;
    whereabouts.actionname = "login";
    whereabouts.mcid = 5;
    // The coordinates must come out as the short decimals typed here; a writer that printed full
    // double precision would add digits and fail the comparison.
    whereabouts.latD = 36.0671;
    whereabouts.lngD = 120.3826;
    whereabouts.addr = "Road 1";
    whereabouts.city = "Qingdao";
    EXPECT_EQ(bodyOf("getLong_B", whereabouts),
              "    <PELXMainService:getLong_B>\n"
              "      <PELXMainService:actionname>login</PELXMainService:actionname>\n"
              "      <PELXMainService:mcid>5</PELXMainService:mcid>\n"
              "      <PELXMainService:latD>36.0671</PELXMainService:latD>\n"
              "      <PELXMainService:lngD>120.3826</PELXMainService:lngD>\n"
              "      <PELXMainService:addr>Road 1</PELXMainService:addr>\n"
              "      <PELXMainService:city>Qingdao</PELXMainService:city>\n"
              "    </PELXMainService:getLong_B>\n");

    // The same names as texts, in another order.
    PELXMainService_ClassNameAndroid android;
    // These fields hold strings, so the digits are copied as they stand and no number formatting
    // takes part, although the resulting elements look the same as those of getLong_B.
    android.mcid = "5";
    android.latD = "36.0671";
    android.lngD = "120.3826";
    EXPECT_EQ(bodyOf("ClassNameAndroid", android),
              "    <PELXMainService:ClassNameAndroid>\n"
              "      <PELXMainService:mcid>5</PELXMainService:mcid>\n"
              "      <PELXMainService:latD>36.0671</PELXMainService:latD>\n"
              "      <PELXMainService:lngD>120.3826</PELXMainService:lngD>\n"
              "    </PELXMainService:ClassNameAndroid>\n");

    // An empty text is an empty element; an absent one is no element at all.
    PELXMainService_InformationPhoneUpdate_B phone;
    phone.mid = 1001;
    // An empty string counts as a value that is set, unlike the seventh field of the previous
    // record, which was never assigned.
    phone.oldmphone = "";
    phone.newmphone = "13800000000";
    // Both kinds of quote take the same two steps as the angle brackets: " becomes &quot; and then
    // &amp;quot;, while ' ends as &amp;apos;.
    phone.pass = "p\"w'";
    EXPECT_EQ(bodyOf("InformationPhoneUpdate_B", phone),
              "    <PELXMainService:InformationPhoneUpdate_B>\n"
              "      <PELXMainService:mid>1001</PELXMainService:mid>\n"
              "      <PELXMainService:oldmphone/>\n"
              "      <PELXMainService:newmphone>13800000000</PELXMainService:newmphone>\n"
              "      <PELXMainService:pass>p&amp;quot;w&amp;apos;</PELXMainService:pass>\n"
              "    </PELXMainService:InformationPhoneUpdate_B>\n");
    // The characters of a mail address need no escaping, so @ and the dot pass through unchanged.
    PELXMainService_InformationMailUpdate_B mail;
    mail.mid = 1001;
    mail.newmail = "a@b.cn";
    mail.pass = "x";
    EXPECT_EQ(bodyOf("InformationMailUpdate_B", mail),
              "    <PELXMainService:InformationMailUpdate_B>\n"
              "      <PELXMainService:mid>1001</PELXMainService:mid>\n"
              "      <PELXMainService:newmail>a@b.cn</PELXMainService:newmail>\n"
              "      <PELXMainService:pass>x</PELXMainService:pass>\n"
              "    </PELXMainService:InformationMailUpdate_B>\n");

    // A "_" field writes the element without it; a read receipt is one space, kept.
    PELXMainService_savePelxSmsRecv receipt;
    receipt.id_ = 17;
    receipt.mcid = 42;
    // A writer that trimmed blanks or treated them as empty would produce a self-closed value
    // element here and lose the receipt.
    receipt.value = " ";
    EXPECT_EQ(bodyOf("savePelxSmsRecv", receipt),
              "    <PELXMainService:savePelxSmsRecv>\n"
              "      <PELXMainService:id>17</PELXMainService:id>\n"
              "      <PELXMainService:mcid>42</PELXMainService:mcid>\n"
              "      <PELXMainService:value> </PELXMainService:value>\n"
              "    </PELXMainService:savePelxSmsRecv>\n");
}

// No request of the service holds a boolean, bytes or a list; the answer records that do
// are written by the same rules.
TEST(MainServiceMessages, BooleanBytesAndListRowsAreWrittenLikeTheOthers) {
    PELXMainService_InsertResponse inserted;
    // The boolean is wrapped in XsdBoolean and is written as the word true, not as the digit 1.
    inserted.InsertResult = XsdBoolean(true);
    EXPECT_EQ(bodyOf("InsertResponse", inserted),
              "    <PELXMainService:InsertResponse>\n"
              "      <PELXMainService:InsertResult>true</PELXMainService:InsertResult>\n"
              "    </PELXMainService:InsertResponse>\n");

    PELXMainService_downLoadFileOfPicResponse picture;
    // The first three bytes FF D8 41 encode to /9hB, and the single 00 left over becomes AA with
    // two padding signs. The trailing zero byte also shows that the length comes from the byte
    // count and not from a terminator.
    picture.downLoadFileOfPicResult = fnd::Bytes{0xFF, 0xD8, 0x41, 0x00};
    EXPECT_EQ(bodyOf("downLoadFileOfPicResponse", picture),
              "    <PELXMainService:downLoadFileOfPicResponse>\n"
              "      <PELXMainService:downLoadFileOfPicResult>/9hBAA==</PELXMainService:downLoadFileOfPicResult>\n"
              "    </PELXMainService:downLoadFileOfPicResponse>\n");

    PELXMainService_GetAllData_OldResponse box;
    // Inner records are held by shared pointers and have to be created before their fields can be
    // set. Each level of nesting adds two blanks on the wire, from four for the response to ten
    // for the strings.
    box.GetAllData_OldResult = std::make_shared<PELXMainService_ObjBox>();
    box.GetAllData_OldResult->obj_dm = std::make_shared<PELXMainService_ArrayOfString>();
    box.GetAllData_OldResult->obj_dm->addString(std::string("01"));
    // The absent item leaves no trace in the output, so the two real strings end up next to each
    // other.
    box.GetAllData_OldResult->obj_dm->addString(std::nullopt);
    box.GetAllData_OldResult->obj_dm->addString(std::string("02"));
    // A list that exists but has no items is written as an empty element. The obj_extension field
    // is never set on this box, and so it gets no element at all.
    box.GetAllData_OldResult->obj_mc = std::make_shared<PELXMainService_ArrayOfString>();
    EXPECT_EQ(bodyOf("GetAllData_OldResponse", box),
              "    <PELXMainService:GetAllData_OldResponse>\n"
              "      <PELXMainService:GetAllData_OldResult>\n"
              "        <PELXMainService:obj_dm>\n"
              "          <PELXMainService:string>01</PELXMainService:string>\n"
              "          <PELXMainService:string>02</PELXMainService:string>\n"
              "        </PELXMainService:obj_dm>\n"
              "        <PELXMainService:obj_mc/>\n"
              "      </PELXMainService:GetAllData_OldResult>\n"
              "    </PELXMainService:GetAllData_OldResponse>\n");
}

// The server's schema gives one element name different kinds in different operations; each
// record keeps the kind of its own operation.
TEST(MainServiceMessages, ElementsThatChangeKindBetweenOperations) {
    // The field column holds the name of the record member, not of the wire element, which is why
    // the row for savePelxSmsRecv says id_ while its element is id.
    struct Row {
        const soap::RecordDescriptor& record;
        const char* field;
        soap::FieldKind kind;
    };
    using K = soap::FieldKind;
    // The kind cannot be inferred from the name: mcid is a number in ververify_B but a text in
    // Delete, and latD is a number in loginloginsert_B but a text in ClassNameAndroid. When a
    // record is changed, compare it with its own row here and not with a record that has similar
    // fields.
    const Row rows[] = {
        {PELXMainService_ververify_B::descriptor(), "mcid", K::Number},
        {PELXMainService_ververify_B::descriptor(), "ver", K::Number},
        {PELXMainService_insertFunctionrecords_B::descriptor(), "mcid", K::Text},
        {PELXMainService_insertFunctionrecords_B::descriptor(), "ver", K::Text},
        {PELXMainService_ModifyPhoneByMcid_B::descriptor(), "mcid", K::Text},
        {PELXMainService_ModifyIntrByMcid_B::descriptor(), "mcid", K::Text},
        {PELXMainService_AddOpinion_B::descriptor(), "mcid", K::Text},
        {PELXMainService_modifyApns_iphoneid_B::descriptor(), "mcid", K::Text},
        {PELXMainService_pelxverifymod_B::descriptor(), "mcid", K::Number},
        {PELXMainService_InformationInsert_B::descriptor(), "mid", K::Number},
        {PELXMainService_InformationInsert_B::descriptor(), "isinformation", K::Number},
        {PELXMainService_loginverifyteacherfd_B::descriptor(), "type", K::Text},
        {PELXMainService_loginloginsert_B::descriptor(), "latD", K::Number},
        {PELXMainService_ClassNameAndroid::descriptor(), "latD", K::Text},
        {PELXMainService_ClassNameJ2ME::descriptor(), "mcid", K::Text},
        {PELXMainService_SearchStudentByPage::descriptor(), "mcid", K::Number},
        {PELXMainService_GetAllData::descriptor(), "mcid", K::Text},
        {PELXMainService_Delete::descriptor(), "mcid", K::Text},
        {PELXMainService_GetHas::descriptor(), "mcid", K::Text},
        {PELXMainService_saveFileOfPic::descriptor(), "binData", K::Text},
        {PELXMainService_savePelxSmsRecv::descriptor(), "id_", K::Number},
        {PELXMainService_Content::descriptor(), "type", K::Number},
        {PELXMainService_Prog::descriptor(), "lid", K::Text},
    };
    for (const Row& row : rows) {
        const soap::FieldDescriptor* f = row.record.field(row.field);
        // The lookup gives null for a name the record does not have, and the next check
        // dereferences the result, so a wrong name has to end the test here.
        ASSERT_NE(f, nullptr) << row.record.name << "." << row.field;
        EXPECT_EQ(f->kind, row.kind) << row.record.name << "." << row.field;
    }
}

// Items are matched by local name and with regard to case: x:string from another namespace is
// taken, String is not. The empty item is left out, so five string elements yield four entries.
TEST(MainServiceMessages, VersionAnswerDropsAnEmptyItem) {
    auto r = readAnswer<PELXMainService_ververify_BResponse>(
        "ververify_B",
        "<ververify_BResult><string>9</string><string>新版本</string><string/>"
        "<x:string xmlns:x=\"urn:other\">True</x:string><string>&amp;lt;b&amp;gt;</string>"
        "<String>ignored</String></ververify_BResult>");
    ASSERT_TRUE(r && r->ververify_BResult);
    // The last entry undoes two levels of escaping. The XML parser turns &amp;lt; into &lt;, and a
    // second step turns that into <, the reverse of what the request writer does.
    EXPECT_EQ(r->ververify_BResult->string, (std::vector<std::string>{"9", "新版本", "True", "<b>"}));

    // An answer without a result element still gives a response record; what is missing is the
    // result inside it. Callers need both checks.
    auto none = readAnswer<PELXMainService_ververify_BResponse>("ververify_B", "");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->ververify_BResult);
}

TEST(MainServiceMessages, EmptyContentElementIsAPresentRecord) {
    // The lower-case content element next to the items is skipped because the list accepts Content
    // alone, while inside an item content is an ordinary text field. That leaves three items, the
    // second of them without any child.
    auto r = readAnswer<PELXMainService_viewMsgNew_BResponse>(
        "viewMsgNew_B",
        "<viewMsgNew_BResult>"
        "<Content><content>hi</content><conid>12</conid><type/><path>p</path><media>x</media></Content>"
        "<Content/>"
        "<content><content>not an item</content></content>"
        "<Content><sendtime>2026-12-12 08:00:00</sendtime></Content>"
        "</viewMsgNew_BResult>");
    ASSERT_TRUE(r && r->viewMsgNew_BResult);
    // This is a reference into the record that r owns, so r has to stay in scope while items is
    // used.
    const auto& items = r->viewMsgNew_BResult->Content;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->content, "hi");
    EXPECT_EQ(items[0]->conid, 12);
    EXPECT_EQ(items[0]->type, 0);   // an empty number reads as 0
    EXPECT_EQ(items[0]->media, 0);  // so does one without digits
    // A field whose element is missing stays unset, in contrast to type above, whose empty element
    // was read as zero.
    EXPECT_FALSE(items[0]->sendtime);
    PELXMainService_Content empty;
    // Comparing with a fresh record proves that no field was filled in for the empty element. The
    // item must not be dropped, or the positions of later items would shift.
    EXPECT_TRUE(soap::recordsEqual(*items[1], empty));
    EXPECT_EQ(items[2]->sendtime, "2026-12-12 08:00:00");
}

TEST(MainServiceMessages, AbsentAndEmptyListsStayApart) {
    // Here gall has no element at all, so its pointer stays null, while its neighbour tgif is read
    // as usual.
    auto without = readAnswer<PELXMainService_getDisAll_BResponse>(
        "getDisAll_B", "<getDisAll_BResult><tgif>3</tgif></getDisAll_BResult>");
    ASSERT_TRUE(without && without->getDisAll_BResult);
    EXPECT_FALSE(without->getDisAll_BResult->gall);
    EXPECT_EQ(without->getDisAll_BResult->tgif, 3);

    auto empty = readAnswer<PELXMainService_getDisAll_BResponse>("getDisAll_B",
                                                                 "<getDisAll_BResult><gall/></getDisAll_BResult>");
    // An empty gall element yields a list object with no items. The pointer is asserted first
    // because the next line reads through it.
    ASSERT_TRUE(empty && empty->getDisAll_BResult && empty->getDisAll_BResult->gall);
    EXPECT_TRUE(empty->getDisAll_BResult->gall->GroupName.empty());
    EXPECT_FALSE(empty->getDisAll_BResult->tgif);

    // Rows without an id stay in the list; only a caller may drop them.
    auto phones = readAnswer<PELXMainService_getDeptPhone_SResponse>(
        "getDeptPhone_S",
        "<getDeptPhone_SResult>"
        "<GroupName><bname>教务处</bname><bid>1</bid><intr>0532-1</intr></GroupName>"
        "<GroupName><bname>后勤</bname><intr>0532-2</intr></GroupName>"
        "<GroupName><bid>3</bid></GroupName>"
        "</getDeptPhone_SResult>");
    ASSERT_TRUE(phones && phones->getDeptPhone_SResult);
    const auto& rows = phones->getDeptPhone_SResult->GroupName;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->intr, "0532-1");
    // A missing bid stays unset and does not turn into 0, so a caller can tell a row without an id
    // from one whose id is zero.
    EXPECT_FALSE(rows[1]->bid);
    EXPECT_EQ(rows[2]->bid, 3);

    // The names conid and conID differ only in case and sit on different levels: the first belongs
    // to each Content item, the second to the result itself.
    auto sent = readAnswer<PELXMainService_contentinsert_BResponse>(
        "contentinsert_B",
        "<contentinsert_BResult><dcall><Content><conid>4</conid></Content></dcall><conID>4</conID>"
        "</contentinsert_BResult>");
    ASSERT_TRUE(sent && sent->contentinsert_BResult && sent->contentinsert_BResult->dcall);
    ASSERT_EQ(sent->contentinsert_BResult->dcall->Content.size(), 1u);
    EXPECT_EQ(sent->contentinsert_BResult->conID, 4);
}

TEST(MainServiceMessages, ObjBoxKeepsItsThreeListsApart) {
    // The lists have three and two entries on purpose: they are read independently, and the
    // shorter one is neither padded nor paired with the other. Code that joins them by index has
    // to check both lengths.
    auto r = readAnswer<PELXMainService_GetAllData_OldResponse>(
        "GetAllData_Old",
        "<GetAllData_OldResult>"
        "<obj_dm><string>01</string><string>02</string><string>03</string></obj_dm>"
        "<obj_mc><string>一班</string><string>二班</string></obj_mc>"
        "</GetAllData_OldResult>");
    ASSERT_TRUE(r && r->GetAllData_OldResult);
    const auto& box = *r->GetAllData_OldResult;
    ASSERT_TRUE(box.obj_dm && box.obj_mc);
    EXPECT_EQ(box.obj_dm->string, (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_EQ(box.obj_mc->string, (std::vector<std::string>{"一班", "二班"}));
    // The third list has no element in the answer, so its pointer is null and must be tested
    // before use.
    EXPECT_FALSE(box.obj_extension);

    // In this operation the same obj_ names are single texts inside each Obj row, not lists as in
    // ObjBox.
    auto classes = readAnswer<PELXMainService_GetHasResponse>(
        "GetHas",
        "<GetHasResult>"
        "<Obj><obj_dm>01</obj_dm><obj_mc>一班</obj_mc></Obj>"
        "<Obj><obj_dm>02</obj_dm></Obj>"
        "<Obj><obj_dm/><obj_mc>三班</obj_mc></Obj>"
        "<Obj><obj_dm>04</obj_dm><obj_mc>四班</obj_mc><obj_extension>x</obj_extension></Obj>"
        "</GetHasResult>");
    ASSERT_TRUE(classes && classes->GetHasResult);
    const auto& rows = classes->GetHasResult->Obj;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[1]->obj_mc);
    // An empty text element reads as absent, just like the missing obj_mc in the second row.
    // Numbers behave differently, since an empty number element gives 0.
    EXPECT_FALSE(rows[2]->obj_dm);
    EXPECT_EQ(rows[3]->obj_extension, "x");
}

TEST(MainServiceMessages, AvatarBytesAreDecodedFromBase64) {
    struct Case {
        const char* element;
        // The optional separates an answer without usable bytes from one that decodes to zero
        // bytes.
        std::optional<fnd::Bytes> bytes;
    };
    // QQ== carries 16 and 16 as six-bit values, 010000 010000, whose first eight bits are 0x41;
    // without padding the result is the same. Blanks and line breaks are skipped, so the third
    // case is twelve characters giving nine bytes. A lone Q has only six bits and * is outside the
    // alphabet, so both give no value. Padding alone gives a present, empty value.
    const Case cases[] = {
        {"<downLoadFileOfPicResult>QQ==</downLoadFileOfPicResult>", fnd::Bytes{0x41}},
        {"<downLoadFileOfPicResult>QQ</downLoadFileOfPicResult>", fnd::Bytes{0x41}},
        {"<downLoadFileOfPicResult>/9j/\n4AAQ\r\n SkZJ</downLoadFileOfPicResult>",
         fnd::Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49}},
        {"<downLoadFileOfPicResult>Q</downLoadFileOfPicResult>", std::nullopt},
        {"<downLoadFileOfPicResult>QQ*=</downLoadFileOfPicResult>", std::nullopt},
        {"<downLoadFileOfPicResult/>", std::nullopt},
        {"<downLoadFileOfPicResult>==</downLoadFileOfPicResult>", fnd::Bytes{}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto r = readAnswer<PELXMainService_downLoadFileOfPicResponse>("downLoadFileOfPic", c.element);
        ASSERT_TRUE(r) << c.element;
        // Comparing the optionals themselves keeps nullopt and an empty byte array distinct;
        // comparing just the contents would hide that difference.
        EXPECT_EQ(r->downLoadFileOfPicResult, c.bytes) << c.element;
    }
}

TEST(MainServiceMessages, UnderscoreFieldsAndOtherRecords) {
    // The member size_ is read from the element size, and the empty http text is treated as
    // absent.
    auto size = readAnswer<PELXMainService_verupdateaddr_BResponse>(
        "verupdateaddr_B", "<verupdateaddr_BResult><http/><size>1048576</size></verupdateaddr_BResult>");
    ASSERT_TRUE(size && size->verupdateaddr_BResult);
    EXPECT_FALSE(size->verupdateaddr_BResult->http);
    EXPECT_EQ(size->verupdateaddr_BResult->size_, 1048576);
    auto emptySize = readAnswer<PELXMainService_verupdateaddr_BResponse>(
        "verupdateaddr_B", "<verupdateaddr_BResult><http>http://x/</http><size/></verupdateaddr_BResult>");
    ASSERT_TRUE(emptySize && emptySize->verupdateaddr_BResult);
    // An empty size gives 0 and not an unset field, so a zero here can also mean that the server
    // sent no figure.
    EXPECT_EQ(emptySize->verupdateaddr_BResult->size_, 0);

    // Id and id are different elements: Id_ takes 17 from the first, and the 99 in the second must
    // not overwrite it. Subcount arrives as one text, with its | and # separators left for the
    // caller to split.
    auto tally = readAnswer<PELXMainService_getPelxSmsRecvResponse>(
        "getPelxSmsRecv",
        "<getPelxSmsRecvResult><Id>17</Id><Subcount>1|5#2|0#3|15</Subcount><Type/><id>99</id>"
        "</getPelxSmsRecvResult>");
    ASSERT_TRUE(tally && tally->getPelxSmsRecvResult);
    EXPECT_EQ(tally->getPelxSmsRecvResult->Id_, 17);
    EXPECT_EQ(tally->getPelxSmsRecvResult->Subcount, "1|5#2|0#3|15");
    EXPECT_EQ(tally->getPelxSmsRecvResult->Type, 0);

    // A type attribute that names no record of the service leaves the field absent.
    auto typed = readAnswer<PELXMainService_savePelxSmsRecvResponse>(
        "savePelxSmsRecv",
        "<savePelxSmsRecvResult><Subcount xsi:type=\"xsd:string\">1|1</Subcount></savePelxSmsRecvResult>");
    // Just the typed field is lost; the record around it is still created.
    ASSERT_TRUE(typed && typed->savePelxSmsRecvResult);
    EXPECT_FALSE(typed->savePelxSmsRecvResult->Subcount);

    // The response without a field reads as an empty record, whatever it holds.
    auto inserted = readAnswer<PELXMainService_loginloginsert_BResponse>(
        "loginloginsert_B", "<loginloginsert_BResult>true</loginloginsert_BResult><x>1</x>");
    EXPECT_TRUE(inserted);

    // The sign of bid is kept, and the empty intr reads as absent because it is a text.
    auto changed = readAnswer<PELXMainService_pelxverifymod_BResponse>(
        "pelxverifymod_B",
        "<pelxverifymod_BResult><bname>b</bname><bid>-3</bid><umcid>7</umcid><intr/></pelxverifymod_BResult>");
    ASSERT_TRUE(changed && changed->pelxverifymod_BResult);
    EXPECT_EQ(changed->pelxverifymod_BResult->bid, -3);
    EXPECT_FALSE(changed->pelxverifymod_BResult->intr);

    // The extra xmppip element must not disturb the fields around it. A zero such as ismail is a
    // real value that was sent, whereas intr has no element in this answer and stays unset.
    auto login = readAnswer<PELXMainService_loginverifyteacherfd_BResponse>(
        "loginverifyteacherfd_B",
        "<loginverifyteacherfd_BResult><bname>http://school/</bname><bid>12</bid><umcid>345</umcid>"
        "<isinformation>1</isinformation><ismail>0</ismail><mail>a@b.cn</mail><sid>2026</sid>"
        "<username>张三</username><xmppip>ignored</xmppip></loginverifyteacherfd_BResult>");
    ASSERT_TRUE(login && login->loginverifyteacherfd_BResult);
    const auto& l = *login->loginverifyteacherfd_BResult;
    EXPECT_EQ(l.bname, "http://school/");
    EXPECT_EQ(l.umcid, 345);
    EXPECT_EQ(l.ismail, 0);
    EXPECT_EQ(l.username, "张三");
    EXPECT_FALSE(l.intr);

    // The result is a plain text directly on the response, so there is no inner record to check,
    // and the |* separators come through untouched.
    auto studied = readAnswer<PELXMainService_GetStudyStateResponse>(
        "GetStudyState", "<GetStudyStateResult>良好|*一般</GetStudyStateResult>");
    ASSERT_TRUE(studied);
    EXPECT_EQ(studied->GetStudyStateResult, "良好|*一般");

    // Reading skips the leading blank, takes the longest valid number and ignores what follows:
    // -2.5e1 is -25 and the x is dropped.
    auto number = readAnswer<PELXMainService_UpdatePassByumcidResponse>(
        "UpdatePassByumcid", "<UpdatePassByumcidResult> -2.5e1x</UpdatePassByumcidResult>");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->UpdatePassByumcidResult, -25);

    // The spelling matters for booleans: True with a capital is not accepted and leaves the field
    // unset. The version answer above can carry the same word because its items are texts.
    auto flag = readAnswer<PELXMainService_insertFunctionrecords_BResponse>(
        "insertFunctionrecords_B", "<insertFunctionrecords_BResult>True</insertFunctionrecords_BResult>");
    ASSERT_TRUE(flag);
    EXPECT_FALSE(flag->insertFunctionrecords_BResult);
}
