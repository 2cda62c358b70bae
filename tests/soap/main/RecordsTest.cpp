/*
 * Checks login-service records in both directions without a server. Requests are filled in,
 * written through envelopeOf with the traits of one of two bindings, and compared with the
 * expected text, whole or in part. Answers start as XML literals, go through soap::parseAnswer and
 * become records in the deserializeNode callback; readLogin does this for the login answer. Two
 * tests then walk the login record with soap::visitFields, so they cover its fields by type
 * instead of naming each one.
 */
#include <gtest/gtest.h>

#include "soap/core/SoapAnswer.h"
#include "soap/main/PELXMainService.h"
#include "soap/main/PELXMainServiceV2.h"

namespace {

const char* kV2Head =
    R"(<?xml version="1.0"?>
<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:PELXMainServiceV2="http://www.pelx.example/pelxwebservice/" xsl:version="1.0">
)";
// This head carries the SOAP 1.1 envelope namespace and kV2Head the 1.2 one, so a record written
// through the wrong traits already differs here. The text must end in the closing bracket and one
// newline, because the check for a missing request replaces exactly those two characters.
const char* kMainHead =
    R"(<?xml version="1.0"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:PELXMainService="http://www.pelx.example/pelxwebservice/" xsl:version="1.0">
)";

template <class Traits>
std::string envelopeOf(const std::string& name, const SoapRecord* r) {
    // The record is passed on as a plain pointer, so it has to stay alive during the call. A null
    // record leaves the list empty, which is how a caller asks for an envelope without a request.
    soap::ElementList body;
    if (r) body.emplace_back(name, r);
    return SoapEnvelope<Traits>::sharedInstance().serializedFormUsingHeaderElementsBodyElements({}, body);
}

std::shared_ptr<PELXMainServiceV2_LoginDataNew> readLogin(const std::string& result) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\">"
        "<loginverifystudent_V2Result>" +
        result + "</loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>";
    // The callback fixes the type of the body part, and the static cast below relies on it: change
    // one and the other must follow.
    auto parsed = soap::parseAnswer(xml, "loginverifystudent_V2Response", [](const xmlNode* n) {
        return std::shared_ptr<SoapRecord>(PELXMainServiceV2_loginverifystudent_V2Response::deserializeNode(n));
    });
    // EXPECT is used because ASSERT macros need a function returning void. The explicit null
    // return then stops the lookup, and callers test the pointer.
    EXPECT_TRUE(parsed.bodyParts && parsed.bodyParts->size() == 1);
    if (!parsed.bodyParts || parsed.bodyParts->empty()) return nullptr;
    return std::static_pointer_cast<PELXMainServiceV2_loginverifystudent_V2Response>(parsed.bodyParts->at(0))
        ->loginverifystudent_V2Result;
}

}  // namespace

TEST(LoginServiceRecords, LoginRequestEnvelopeIsExact) {
    PELXMainServiceV2_loginverifystudent_V2 r;
    r.loginname = "20260001";
    // The password holds the five characters special to XML. The bare ampersand goes out escaped
    // once, while the other four have their entity's own ampersand escaped again, so the less-than
    // sign becomes &amp;lt; on the wire.
    r.loginpass = "p&ss<\"'>";
    r.tec = "iphone";
    r.logininfo = "iPhone|1|7.1|";
    r.strbak = "";
    EXPECT_EQ(envelopeOf<PELXMainServiceV2SoapBindingTraits>("loginverifystudent_V2", &r),
              std::string(kV2Head) + R"(  <soap:Body>
    <PELXMainServiceV2:loginverifystudent_V2>
      <PELXMainServiceV2:loginname>20260001</PELXMainServiceV2:loginname>
      <PELXMainServiceV2:loginpass>p&amp;ss&amp;lt;&amp;quot;&amp;apos;&amp;gt;</PELXMainServiceV2:loginpass>
      <PELXMainServiceV2:tec>iphone</PELXMainServiceV2:tec>
      <PELXMainServiceV2:logininfo>iPhone|1|7.1|</PELXMainServiceV2:logininfo>
      <PELXMainServiceV2:strbak/>
    </PELXMainServiceV2:loginverifystudent_V2>
  </soap:Body>
</soap:Envelope>
)");
    // An empty string was written above as an empty element; an unset field must leave no element
    // at all. The same record is reused to show that difference, and the new login name shows text
    // beyond ASCII leaving as hexadecimal character references.
    r.strbak.reset();
    r.loginname = "张三";
    std::string text = envelopeOf<PELXMainServiceV2SoapBindingTraits>("loginverifystudent_V2", &r);
    EXPECT_NE(text.find("<PELXMainServiceV2:loginname>&#x5F20;&#x4E09;</PELXMainServiceV2:loginname>"),
              std::string::npos);
    EXPECT_EQ(text.find("strbak"), std::string::npos);
}

TEST(LoginServiceRecords, VersionCheckEnvelopeAndEmptyForms) {
    PELXMainService_ververify_B v;
    v.type = "pelxstudent";
    v.tec = "iphone";
    v.ver = 8;
    v.mcid = 1234567;
    const std::string withUser = std::string(kMainHead) + R"(  <soap:Body>
    <PELXMainService:ververify_B>
      <PELXMainService:type>pelxstudent</PELXMainService:type>
      <PELXMainService:tec>iphone</PELXMainService:tec>
      <PELXMainService:ver>8</PELXMainService:ver>
      <PELXMainService:mcid>1234567</PELXMainService:mcid>
    </PELXMainService:ververify_B>
  </soap:Body>
</soap:Envelope>
)";
    EXPECT_EQ(envelopeOf<PELXMainServiceSoapBindingTraits>("ververify_B", &v), withUser);
    v.mcid.reset();
    std::string withoutUser = withUser;
    auto line = withoutUser.find("      <PELXMainService:mcid>");
    // The count runs from the start of the mcid line up to and including its newline, so the
    // expected text loses one whole line and the rest must match unchanged.
    withoutUser.erase(line, withoutUser.find('\n', line) + 1 - line);
    EXPECT_EQ(envelopeOf<PELXMainServiceSoapBindingTraits>("ververify_B", &v), withoutUser);

    PELXMainService_ververify_B empty;
    EXPECT_EQ(envelopeOf<PELXMainServiceSoapBindingTraits>("ververify_B", &empty),
              std::string(kMainHead) +
                  "  <soap:Body>\n    <PELXMainService:ververify_B/>\n  </soap:Body>\n</soap:Envelope>\n");
    // No request: no Body at all.
    EXPECT_EQ(envelopeOf<PELXMainServiceSoapBindingTraits>("ververify_B", nullptr),
              std::string(kMainHead).replace(std::string(kMainHead).size() - 2, 2, "/>\n"));
}

TEST(LoginServiceRecords, DeviceTokenRecordsOfTheMainServiceUseItsPrefix) {
    PELXMainService_modifyApns_iphoneid1_B r;
    r.mcid = "1";
    r.iphoneid = "ab12";
    r.uip = "10.0.0.1";
    r.uid = 5;
    // A V2 record has near-identical names, so the prefix is checked on the record itself before
    // it is checked in the written text.
    EXPECT_EQ(r.nsPrefix(), "PELXMainService");
    std::string text = envelopeOf<PELXMainServiceSoapBindingTraits>("modifyApns_iphoneid1_B", &r);
    EXPECT_NE(text.find(R"(    <PELXMainService:modifyApns_iphoneid1_B>
      <PELXMainService:mcid>1</PELXMainService:mcid>
      <PELXMainService:iphoneid>ab12</PELXMainService:iphoneid>
      <PELXMainService:uip>10.0.0.1</PELXMainService:uip>
      <PELXMainService:uid>5</PELXMainService:uid>
    </PELXMainService:modifyApns_iphoneid1_B>)"),
              std::string::npos)
        << text;
    EXPECT_EQ(PELXMainService_modifyApns_iphoneid1_BResponse::descriptor().fields.at(0).kind, soap::FieldKind::Boolean);
}

TEST(LoginServiceRecords, LoginAnswerReadsAllItsFields) {
    std::string all;
    const char* texts[] = {"bname", "intr", "mail", "sid",  "username", "xmppip", "jxpc", "xxzt", "ktdm",
                           "wdcj",  "zxjx", "ktks", "xxqk", "xxdh",     "jzqd",   "kzxk", "cxbm", "kjbm",
                           "hksq",  "wzn",  "qxx",  "gjxl", "zbms",     "zbgw",   "zbxx"};
    const char* numbers[] = {"bid", "umcid", "isinformation", "ismail", "ktdc", "ttk", "ksap", "jkap", "xzsp", "cjxg"};
    for (const char* t : texts) all += std::string("<") + t + ">v-" + t + "</" + t + ">";
    // Numbers are dealt out in list order, so bid gets 1 and cjxg, the tenth, gets 10.
    int n = 1;
    for (const char* t : numbers) all += std::string("<") + t + ">" + std::to_string(n++) + "</" + t + ">";
    auto login = readLogin(all);
    ASSERT_TRUE(login);
    int seen = 0;
    // Text fields are compared with a value built from their own name, so two swapped fields fail.
    // A text field left out of the lists above would be unset and fail too.
    soap::visitFields(*login, [&](const soap::FieldDescriptor& f, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            EXPECT_EQ(v, "v-" + std::string(f.name));
            ++seen;
        } else if constexpr (std::is_same_v<V, std::optional<double>>) {
            EXPECT_TRUE(v.has_value()) << f.name;
            ++seen;
        }
    });
    // 25 texts and 10 numbers. The total catches a field that is neither an optional string nor an
    // optional double and would slip past both branches.
    EXPECT_EQ(seen, 35);
    EXPECT_EQ(login->bid, 1);
    EXPECT_EQ(login->cjxg, 10);
    EXPECT_EQ(login->hksq, "v-hksq");
    EXPECT_EQ(login->xmppip, "v-xmppip");
}

TEST(LoginServiceRecords, LoginAnswerReaderRules) {
    auto partial = readLogin("<bname>http://school/</bname><bid>-3</bid><username/>");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->bname, "http://school/");
    EXPECT_EQ(partial->bid, -3);
    EXPECT_EQ(partial->username, std::nullopt);
    EXPECT_EQ(partial->umcid, std::nullopt);
    int present = 0;
    soap::visitFields(*partial, [&](const soap::FieldDescriptor&, const auto& v) {
        // The requires test passes over fields whose type has no has_value. Only bname and bid
        // count here, since the empty username stays unset.
        if constexpr (requires { v.has_value(); }) present += v.has_value();
    });
    EXPECT_EQ(present, 2);

    // Numbers are read from their leading digits, so 12abc gives 12. An empty number element gives
    // 0, as the last check shows, whereas an empty text element gives an unset field.
    auto empty = readLogin("<bid/><umcid>12abc</umcid><p:bid xmlns:p='urn:x'>7</p:bid><sid>1</sid><sid>2</sid>");
    EXPECT_EQ(empty->bid, 7);  // the later duplicate, in any namespace
    EXPECT_EQ(empty->umcid, 12);
    EXPECT_EQ(empty->sid, "2");
    EXPECT_EQ(readLogin("<bid/>")->bid, 0);

    auto typed = readLogin(
        "<sid xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
        "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='xsd:string'>1</sid>");
    EXPECT_EQ(typed->sid, std::nullopt);

    // The envelope is deliberately bare: its root is called e and nothing has a namespace, yet one
    // body part is expected. The result holds 1 in the XML and must still come out unset in this
    // V2 record.
    auto answer = soap::parseAnswer(
        "<e><Body><modifyApns_iphoneid1_BResponse><modifyApns_iphoneid1_BResult>1</modifyApns_iphoneid1_BResult>"
        "</modifyApns_iphoneid1_BResponse></Body></e>",
        "modifyApns_iphoneid1_BResponse", [](const xmlNode* n) {
            return std::shared_ptr<SoapRecord>(PELXMainServiceV2_modifyApns_iphoneid1_BResponse::deserializeNode(n));
        });
    ASSERT_TRUE(answer.bodyParts && answer.bodyParts->size() == 1);
    EXPECT_EQ(std::static_pointer_cast<PELXMainServiceV2_modifyApns_iphoneid1_BResponse>(answer.bodyParts->at(0))
                  ->modifyApns_iphoneid1_BResult,
              std::nullopt);
}
