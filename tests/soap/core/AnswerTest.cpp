/*
 * Checks how parseAnswer turns the bytes of a SOAP answer into records. The parse() helper looks
 * for pingResponse elements and hands them to decodePing, while faults it recognises become
 * SoapFaultRecord; both land in bodyParts in document order. The flags wellFormed and tooDeep,
 * together with whether bodyParts exists, tell a refused answer, a missing Body and an empty Body
 * apart. The last test works on a SoapFaultRecord alone, without any XML.
 */
#include <gtest/gtest.h>

#include "TestTable.h"
#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapFaultRecord.h"
#include "soap/core/SoapXml.h"

using namespace soap;

namespace {

// Returns the base pointer type so that its address fits parseAnswer's reader argument; the tests
// cast the parts back to TestSvc_pingResponse.
std::shared_ptr<SoapRecord> decodePing(const xmlNode* n) { return TestSvc_pingResponse::deserializeNode(n); }

ParsedAnswer parse(const std::string& xml) { return parseAnswer(xml, "pingResponse", &decodePing); }

// Each constant is a whole attribute binding the soap prefix, which envelope() uses but does not
// declare. The URI also decides which fault layout is read.
const char* kSoap11 = "xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'";
const char* kSoap12 = "xmlns:soap='http://www.w3.org/2003/05/soap-envelope'";

std::string envelope(const std::string& ns, const std::string& body) {
    return "<?xml version='1.0' encoding='utf-8'?><soap:Envelope " + ns + ">" + body + "</soap:Envelope>";
}

// Dereferences bodyParts without a check, so call it only after asserting that the parts exist.
std::vector<std::string_view> kinds(const ParsedAnswer& a) {
    std::vector<std::string_view> out;
    for (const auto& p : *a.bodyParts) out.push_back(p->typeName());
    return out;
}

}  // namespace

TEST(SoapAnswer, BytesThatAreNoDocumentAreTheXmlError) {
    // The last input is well-formed XML but carries a document type with an internal entity. It is
    // refused like the truncated one, so no record ever holds the entity's text.
    for (const std::string& bad :
         {std::string(), std::string("<soap:Envelope xmlns:soap='x'><soap:Body><pingResponse>"),
          std::string("HTTP error page"),
          std::string("<!DOCTYPE e [<!ENTITY a "
                      "'aaaa'>]><e><Body><pingResponse><pingResult>&a;</pingResult></pingResponse></Body></e>")}) {
        auto a = parse(bad);
        EXPECT_FALSE(a.wellFormed) << bad;
        EXPECT_FALSE(a.bodyParts) << bad;
    }
}

// Up to the bound the answer reads; one level deeper, or a hundred thousand, it is refused
// whole before any record reader (they recurse) walks it.
TEST(SoapAnswer, ElementsNestedPastTheBoundRefuseTheAnswer) {
    // Adds depth - 4 empty x elements inside pingResult: depth 6 gives levels 5 and 6, so two of
    // them.
    const auto nested = [](std::size_t depth) {
        std::string open, close;  // Envelope, Body, the response and its result are levels 1 to 4
        for (std::size_t level = 5; level <= depth; ++level) {
            open += "<x>";
            close += "</x>";
        }
        return envelope(kSoap11, "<soap:Body><pingResponse><pingResult>ok" + open + close +
                                     "</pingResult></pingResponse></soap:Body>");
    };
    const auto deepest = parse(nested(kMaxDocumentDepth));
    ASSERT_TRUE(deepest.wellFormed);
    EXPECT_FALSE(deepest.tooDeep);
    ASSERT_TRUE(deepest.bodyParts);
    EXPECT_EQ(std::static_pointer_cast<TestSvc_pingResponse>(deepest.bodyParts->at(0))->pingResult, "ok");
    for (const std::size_t depth : {kMaxDocumentDepth + 1, std::size_t{100000}}) {
        const auto a = parse(nested(depth));
        EXPECT_FALSE(a.wellFormed) << depth;
        // Both kinds of refusal clear wellFormed and leave bodyParts null; only tooDeep tells this
        // one from broken markup.
        EXPECT_TRUE(a.tooDeep) << depth;
        EXPECT_FALSE(a.bodyParts) << depth;
    }
    EXPECT_FALSE(parse("<a>").tooDeep);  // plain malformed is not too deep
}

// Six elements stand in the Body and three give records. A response matches by local name in
// whatever namespace, so soap:pingResponse counts. A Fault is matched more strictly: the one
// without a namespace is passed over, and so is f:Fault, although its own declaration repeats the
// envelope's URI.
TEST(SoapAnswer, BodyChildrenBecomeResponseAndFaultRecordsInOrder) {
    auto a = parse(
        envelope(kSoap11,
                 "<soap:Header/><soap:Body>\n  <!-- c --><?pi x?>"
                 "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault>"
                 "<other/><pingResponse xmlns='urn:any'><pingResult>ok</pingResult></pingResponse>"
                 "<f:Fault xmlns:f='http://schemas.xmlsoap.org/soap/envelope/'><faultstring>x</faultstring></f:Fault>"
                 "<Fault><faultstring>no namespace</faultstring></Fault>"
                 "<soap:pingResponse/></soap:Body>"));
    ASSERT_TRUE(a.wellFormed);
    ASSERT_TRUE(a.bodyParts);
    EXPECT_EQ(kinds(a),
              (std::vector<std::string_view>{"SoapFaultRecord", "TestSvc_pingResponse", "TestSvc_pingResponse"}));
    auto fault = std::static_pointer_cast<SoapFaultRecord>(a.bodyParts->at(0));
    EXPECT_EQ(fault->faultcode, "soap:Server");
    EXPECT_EQ(fault->faultstring, "boom");
    EXPECT_EQ(std::static_pointer_cast<TestSvc_pingResponse>(a.bodyParts->at(1))->pingResult, "ok");
}

TEST(SoapAnswer, BodiesDecideWhetherPartsExist) {
    auto none = parse(envelope(kSoap11, "<soap:Header/>"));
    EXPECT_TRUE(none.wellFormed);
    EXPECT_FALSE(none.bodyParts);
    auto empty = parse(envelope(kSoap11, "<soap:Body>  </soap:Body>"));
    ASSERT_TRUE(empty.bodyParts);
    EXPECT_TRUE(empty.bodyParts->empty());
    // The last Body replaces the earlier one: two responses, then one, leave one part, not three.
    auto twice = parse(
        envelope(kSoap11, "<soap:Body><pingResponse/><pingResponse/></soap:Body><Body><pingResponse/></Body>"));
    ASSERT_TRUE(twice.bodyParts);
    EXPECT_EQ(twice.bodyParts->size(), 1u);
    // The root's name is not looked at; a Body deeper down is not a Body of the answer.
    auto odd = parse("<x><Body><pingResponse/></Body><y><Body/></y></x>");
    // Had the empty Body under y counted, it would have replaced the first and left no parts.
    ASSERT_TRUE(odd.bodyParts);
    EXPECT_EQ(odd.bodyParts->size(), 1u);
}

TEST(SoapAnswer, FaultsAreReadByTheirEnvelopeVersion) {
    auto v12 = parse(
        envelope(kSoap12,
                 "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value>"
                 "<soap:Subcode><soap:Value>x</soap:Value></soap:Subcode></soap:Code>"
                 "<soap:Reason><soap:Text xml:lang='en'>  bad &amp;lt; input \n</soap:Text></soap:Reason>"
                 "<soap:Node>http://node/</soap:Node><soap:Detail>d&amp;amp;</soap:Detail></soap:Fault></soap:Body>"));
    ASSERT_TRUE(v12.bodyParts && v12.bodyParts->size() == 1);
    auto f = std::static_pointer_cast<SoapFaultRecord>(v12.bodyParts->at(0));
    // Only the Value directly under Code is taken; the x inside Subcode does not overwrite it.
    EXPECT_EQ(f->faultcode, "soap:Sender");
    EXPECT_EQ(f->faultstring, "  bad &lt; input \n");  // as it stands: no trimming, no second decoding
    EXPECT_EQ(f->faultactor, "http://node/");
    // Unlike faultstring, detail is decoded a second time: the parser turns d&amp;amp; into d&amp;
    // and the reader turns that into d&.
    EXPECT_EQ(f->detail, "d&");

    auto other = parse(
        "<e:Envelope xmlns:e='urn:e'><e:Body><e:Fault><faultstring>x</faultstring></e:Fault></e:Body></e:Envelope>");
    ASSERT_TRUE(other.bodyParts && other.bodyParts->size() == 1);
    auto empty = std::static_pointer_cast<SoapFaultRecord>(other.bodyParts->at(0));
    // An envelope namespace that is neither SOAP version still yields a fault record, but none of
    // its children are read into it.
    EXPECT_FALSE(empty->faultstring);
}

TEST(SoapAnswer, SimpleFaultStringDropsExceptionNameAndStackTrace) {
    SoapFaultRecord f;
    EXPECT_EQ(f.simpleFaultString(), std::nullopt);
    // The exception name is removed in both places, not just at the start, and everything from the
    // first stack line on is cut, with the line break before it.
    f.faultstring =
        "System.Web.Services.Protocols.SoapException: Server was unable to process request. ---> "
        "System.Web.Services.Protocols.SoapException: inner\n   at Service.Login()\n   at x";
    EXPECT_EQ(f.simpleFaultString(), "Server was unable to process request. ---> inner");
    f.faultstring = "plain";
    EXPECT_EQ(f.simpleFaultString(), "plain");
}
