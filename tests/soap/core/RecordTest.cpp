/*
 * Checks the record types built from the TestSvc table: their descriptors, how they are written
 * into an envelope and how they are read back. Reading tests mostly pass a fragment through
 * readHolder, which parses it and fills a TestSvc_Holder; writing tests pass a holder through
 * writeBody and compare the text or parse it again. Absent values are empty optionals or null
 * pointers throughout, and many cases pin down when an element counts as absent. The xsi:type test
 * also fills the shared namespace registry and must empty it again.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestTable.h"
#include "platform/foundation/Log.h"
#include "soap/core/SoapAnswer.h"
#include "soap/core/SoapEnvelope.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

SOAP_RECORD_DEFINITIONS(TestSvc)

using namespace soap;

namespace {

// Reads a TestSvc_Holder from the first child of a small document.
std::shared_ptr<TestSvc_Holder> readHolder(const std::string& inner, const std::string& extraNs = "") {
    // No whitespace may come between r and h: the reader takes the root's first child, and a line
    // break there would make that a text node. The xsi prefix is declared for each fragment;
    // extraNs adds others.
    std::string xml = "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " + extraNs + "><h>" + inner +
                      "</h></r>";
    XmlDocPtr doc = parseDocument(xml);
    EXPECT_NE(doc, nullptr) << xml;
    if (!doc) return nullptr;
    // The document is freed on return, so the record must hold its own copies and no pointers into
    // the tree.
    return TestSvc_Holder::deserializeNode(xmlDocGetRootElement(doc.get())->children);
}

// The element takes its name from the argument, not from the record's type, so a holder can be
// written as getAllResult.
std::string writeBody(const SoapRecord& r, const std::string& name) {
    return serializeEnvelope(SoapVersion::Soap11, "TestSvc", {}, {{name, &r}}, false);
}

}  // namespace

TEST(SoapRecords, TablesExpandToNamedStructsWithDescriptorsInWireOrder) {
    const RecordDescriptor& d = TestSvc_Item::descriptor();
    EXPECT_EQ(d.name, "TestSvc_Item");
    EXPECT_EQ(d.prefix, "TestSvc");
    ASSERT_EQ(d.fields.size(), 5u);
    // Each pair is the C++ member name and the element name. They differ where the member has a
    // trailing underscore: Id_ is written as Id and size_ as size.
    std::vector<std::pair<std::string_view, std::string_view>> names;
    for (const auto& f : d.fields) names.emplace_back(f.name, f.element);
    EXPECT_EQ(names, (std::vector<std::pair<std::string_view, std::string_view>>{
                         {"Id_", "Id"}, {"name", "name"}, {"flag", "flag"}, {"data", "data"}, {"size_", "size"}}));
    EXPECT_EQ(d.fields[2].kind, FieldKind::Boolean);
    EXPECT_EQ(d.fields[3].kind, FieldKind::Bytes);

    const RecordDescriptor& list = TestSvc_ArrayOfItem::descriptor();
    EXPECT_TRUE(list.isList);
    ASSERT_EQ(list.fields.size(), 1u);
    EXPECT_TRUE(list.fields[0].repeated);
    // Compares addresses, so descriptor() must return the same object on each call and the list
    // must refer to that one, not to a copy.
    EXPECT_EQ(&list.fields[0].recordType(), &TestSvc_Item::descriptor());

    // Response records: one Result field of the operation's kind, or none.
    EXPECT_EQ(TestSvc_getAllResponse::descriptor().fields.at(0).name, "getAllResult");
    EXPECT_EQ(TestSvc_pingResponse::descriptor().fields.at(0).kind, FieldKind::Text);
    EXPECT_TRUE(TestSvc_touchResponse::descriptor().fields.empty());
    EXPECT_TRUE(TestSvc_touch::descriptor().fields.empty());
    // Creates a record from its descriptor alone; the name shows that the object has the concrete
    // type behind the base pointer.
    auto created = TestSvc_Holder::descriptor().create();
    EXPECT_EQ(created->typeName(), "TestSvc_Holder");
}

// Covers the different forms of nothing. The unset title and name leave no element, and neither
// does a null item or an absent string. An empty string is a value and is written as an empty
// element, and so is a record whose fields are all unset, as first shows.
TEST(SoapRecords, WritingLeavesAbsentFieldsOutAndNestsRecordsAndLists) {
    TestSvc_Holder h;
    h.items = std::make_shared<TestSvc_ArrayOfItem>();
    auto item = std::make_shared<TestSvc_Item>();
    item->Id_ = 7;
    item->flag = XsdBoolean(false);
    // Bytes are written as base64: the single byte 0x41 becomes QQ==.
    item->data = fnd::Bytes{0x41};
    item->size_ = 2.5;
    h.items->addItem(item);
    h.items->addItem(nullptr);
    h.strings = std::make_shared<TestSvc_ArrayOfString>();
    h.strings->addString(std::string("x"));
    h.strings->addString(std::nullopt);
    h.strings->addString(std::string(""));
    h.first = std::make_shared<TestSvc_Item>();
    EXPECT_EQ(writeBody(h, "getAllResult"), R"(<?xml version="1.0"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:TestSvc="http://www.pelx.example/pelxwebservice/" xsl:version="1.0">
  <soap:Body>
    <TestSvc:getAllResult>
      <TestSvc:items>
        <TestSvc:Item>
          <TestSvc:Id>7</TestSvc:Id>
          <TestSvc:flag>false</TestSvc:flag>
          <TestSvc:data>QQ==</TestSvc:data>
          <TestSvc:size>2.5</TestSvc:size>
        </TestSvc:Item>
      </TestSvc:items>
      <TestSvc:strings>
        <TestSvc:string>x</TestSvc:string>
        <TestSvc:string/>
      </TestSvc:strings>
      <TestSvc:first/>
    </TestSvc:getAllResult>
  </soap:Body>
</soap:Envelope>
)");
}

TEST(SoapRecords, ReadingMatchesLocalNamesInAnyNamespaceAndOrder) {
    // The fields of first come out of order and in a foreign namespace, with an unknown element
    // and a comment among them; only local names decide what is read.
    auto h = readHolder(
        "<p:first xmlns:p='urn:other'><size>3</size><Id>-3</Id><name>a&amp;lt;b</name>"
        "<flag>true</flag><data>QQ</data><unknown>x</unknown><!-- note --></p:first>"
        "<title>one</title><title>two</title>"
        "<strings><string>a</string><string/><x:string xmlns:x='urn:x'>b</x:string>"
        "<other>c</other><string>d</string><string></string><string>e</string></strings>"
        "<items><Item><Id>1</Id></Item><Thing><Id>2</Id></Thing><Item/></items>");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->title, "two");  // the last duplicate wins
    ASSERT_TRUE(h->first);
    EXPECT_EQ(h->first->Id_, -3);
    EXPECT_EQ(h->first->size_, 3);
    // Text is decoded twice: the parser turns a&amp;lt;b into a&lt;b, and the field reader turns
    // that into a<b.
    EXPECT_EQ(h->first->name, "a<b");
    EXPECT_EQ(h->first->flag, XsdBoolean(true));
    // Base64 without its padding is accepted: QQ reads like QQ==.
    EXPECT_EQ(h->first->data, fnd::Bytes{0x41});
    ASSERT_TRUE(h->strings);
    // Both empty string elements are dropped, as is other, so positions in the vector do not match
    // positions in the answer.
    EXPECT_EQ(h->strings->string, (std::vector<std::string>{"a", "b", "d", "e"}));
    ASSERT_TRUE(h->items);
    // An empty Item is kept as a record with all fields absent, unlike an empty string; Thing is
    // skipped because its name does not match.
    ASSERT_EQ(h->items->Item.size(), 2u);
    EXPECT_EQ(h->items->Item[0]->Id_, 1);
    EXPECT_EQ(h->items->Item[1]->Id_, std::nullopt);
}

// A list keeps its first kMaxListItems items, empty ones counted, and the console says how
// many the answer held; the fields after the list still read. At the bound nothing is said.
TEST(SoapRecords, AListKeepsItsFirstItemsUpToTheBoundAndSaysSo) {
    for (const std::size_t count : {kMaxListItems, kMaxListItems + 1, std::size_t{40000}}) {
        SCOPED_TRACE(count);
        std::string items = "<items><Item/>";
        // The first item is empty and each later one has its own index as Id, so a wrong position
        // shows at once. The other elements in between must not count towards the bound.
        for (std::size_t i = 1; i < count; ++i) items += "<other/><Item><Id>" + std::to_string(i) + "</Id></Item>";
        // The capture has to be in place before readHolder runs, and a new one each round keeps
        // the lines of different counts apart.
        fnd::LogCapture log;
        auto h = readHolder(items + "</items><title>after</title>");
        ASSERT_TRUE(h && h->items);
        ASSERT_EQ(h->items->Item.size(), kMaxListItems);
        EXPECT_EQ(h->items->Item[0]->Id_, std::nullopt);
        // With a bound of 5000 the last kept item has index and Id 4999, which shows that the
        // first items are kept and not the last.
        EXPECT_EQ(h->items->Item.back()->Id_, static_cast<double>(kMaxListItems - 1));
        EXPECT_EQ(h->title, "after");
        if (count == kMaxListItems) {
            EXPECT_TRUE(log.lines().empty()) << log.joined();
        } else {
            // The reader goes on counting after it stops keeping: for 40000 items it reports
            // 40000, in one line and not one per dropped item.
            EXPECT_EQ(log.lines(), std::vector<std::string>{"TestSvc_ArrayOfItem: the answer lists " +
                                                            std::to_string(count) + " items; the first 5000 are kept"});
        }
    }
}

TEST(SoapRecords, EmptyElementsReadAsAbsentExceptNumbers) {
    auto h = readHolder("<title/><first><Id/><name></name><flag>1</flag><data/></first>");
    ASSERT_TRUE(h && h->first);
    EXPECT_EQ(h->title, std::nullopt);
    // An empty number element reads as 0, so after reading it cannot be told from a written zero;
    // only a missing element leaves the field absent, as with size_ below.
    EXPECT_EQ(h->first->Id_, 0);
    EXPECT_EQ(h->first->name, std::nullopt);
    // The text 1 is not taken as true here; the flag stays absent.
    EXPECT_EQ(h->first->flag, std::nullopt);
    EXPECT_EQ(h->first->data, std::nullopt);
    EXPECT_EQ(h->first->size_, std::nullopt);  // missing, not empty
    // A later empty duplicate clears an earlier value.
    auto again = readHolder("<title>x</title><title/>");
    EXPECT_EQ(again->title, std::nullopt);
}

TEST(SoapRecords, TypeAttributeCountsOnlyWhenItNamesTheFieldsOwnType) {
    // The registry turns the URI behind a type's prefix into a record prefix: t:Item gives
    // urn:svc, then TestSvc, then TestSvc_Item, which is compared with the field's own type. By
    // the same steps n:Item becomes PELXNewsService_Item and does not match.
    SoapNamespaceRegistry::sharedInstance().setPrefixForNamespace("urn:svc", "TestSvc");
    SoapNamespaceRegistry::sharedInstance().setPrefixForNamespace("urn:news", "PELXNewsService");
    const std::string ns = "xmlns:t='urn:svc' xmlns:n='urn:news' xmlns:xsd='http://www.w3.org/2001/XMLSchema'";
    struct Case {
        const char* inner;
        bool firstPresent;
        const char* why;
    };
    const Case cases[] = {
        {"<first xsi:type='t:Item'><Id>1</Id></first>", true, "registered prefix, own type"},
        {"<first xsi:type='TestSvc_Item'><Id>1</Id></first>", true, "one part, own type"},
        {"<first xsi:type='t:Holder'><Id>1</Id></first>", false, "another record type"},
        {"<first xsi:type='n:Item'><Id>1</Id></first>", false, "URI of another service"},
        {"<first xsi:type='u:Item'><Id>1</Id></first>", false, "undeclared prefix"},
        {"<first xsi:type='xsd:string'>x</first>", false, "a simple type"},
        {"<first type='t:Holder'><Id>1</Id></first>", true, "type outside the xsi namespace"},
    };
    for (const auto& c : cases) {
        auto h = readHolder(c.inner, ns);
        ASSERT_TRUE(h) << c.why;
        // A mismatch drops just that field; the holder itself is still returned.
        EXPECT_EQ(h->first != nullptr, c.firstPresent) << c.why;
    }
    // Even a matching simple type makes a text field absent, since xsd:string is not a record type
    // name the field expects.
    auto simple = readHolder("<title xsi:type='xsd:string'>text</title>", ns);
    EXPECT_EQ(simple->title, std::nullopt);
    auto listed = readHolder("<items><Item xsi:type='t:Item'><Id>1</Id></Item><Item xsi:type='t:Holder'/></items>", ns);
    ASSERT_TRUE(listed->items);
    // The mistyped item is left out altogether, with no null entry in its place.
    EXPECT_EQ(listed->items->Item.size(), 1u);
    // The registry is shared by the whole process, so it is emptied for later tests. It also sets
    // up the last check: the fragment that was accepted first is now refused, because urn:svc has
    // no prefix.
    SoapNamespaceRegistry::sharedInstance().clearForTesting();
    auto unregistered = readHolder("<first xsi:type='t:Item'><Id>1</Id></first>", ns);
    EXPECT_EQ(unregistered->first, nullptr);
}

// Chooses values that writing could damage: a tab, quotes, markup characters, Chinese text, a
// four-byte character, a negative fraction, and bytes whose base64 is AAEC+vs= with a plus sign
// and padding. The fields left unset, such as items and name, must come back absent for the
// records to be equal.
TEST(SoapRecords, WrittenRecordsReadBackEqual) {
    TestSvc_Holder h;
    h.title = "tab\t\"quoted\" <b> & 'x' 中文 \xF0\x9F\x98\x80";
    h.first = std::make_shared<TestSvc_Item>();
    h.first->Id_ = 123456789;
    h.first->size_ = -0.25;
    h.first->data = fnd::Bytes{0, 1, 2, 250, 251};
    h.first->flag = XsdBoolean(true);
    h.strings = std::make_shared<TestSvc_ArrayOfString>();
    h.strings->string = {"a&b", "<c>"};
    std::string text = writeBody(h, "getAllResult");
    // The lambda reads a holder where a response record would stand; the name must match the one
    // given to writeBody, or no part is found.
    auto parsed = parseAnswer(text, "getAllResult", [](const xmlNode* n) -> std::shared_ptr<SoapRecord> {
        return TestSvc_Holder::deserializeNode(n);
    });
    ASSERT_TRUE(parsed.wellFormed);
    ASSERT_TRUE(parsed.bodyParts && parsed.bodyParts->size() == 1);
    EXPECT_TRUE(recordsEqual(*parsed.bodyParts->at(0), h));
}

TEST(SoapRecords, ServerParserReadsEachSpecialCharacterAsTheEscapingTableSays) {
    // serverReads is the text after one XML decoding. Quotes and angle brackets still show as
    // entities there because the writer escapes them before the XML layer escapes again, whereas
    // an ampersand is escaped only once.
    struct Case {
        const char* value;
        const char* serverReads;
    };
    const Case cases[] = {
        {"a&b", "a&b"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"a<b", "a&lt;b"},
        {">", "&gt;"},  {"&lt;", "&lt;"}, {"中", "中"},
    };
    for (const auto& c : cases) {
        TestSvc_Holder h;
        h.title = c.value;
        std::string text = writeBody(h, "getAllResult");
        EXPECT_EQ(text.find_first_of("\x80\xFF"), std::string::npos) << "the envelope is ASCII";
        XmlDocPtr doc = parseDocument(text);
        ASSERT_TRUE(doc);
        const xmlNode* title = xmlDocGetRootElement(doc.get());
        // Goes down one level per name. The written envelope is indented, so whitespace text nodes
        // lie between the elements and the inner loop has to step over them; the assertion stops
        // the test before a null node is followed.
        for (const char* name : {"Body", "getAllResult", "title"}) {
            title = title->children;
            while (title && !(title->type == XML_ELEMENT_NODE && hasLocalName(title, name))) title = title->next;
            ASSERT_TRUE(title) << name;
        }
        EXPECT_EQ(rawElementText(title), c.serverReads) << c.value;
        // readText adds the second decoding and so restores the value, except for a literal &lt;,
        // which went out unmarked and comes back as <. The std::string makes this a comparison of
        // contents, not of pointers.
        EXPECT_EQ(readText(title), c.value == std::string("&lt;") ? "<" : c.value);
    }
}

TEST(SoapRecords, VisitFieldsHandsOutEveryFieldWithItsValue) {
    TestSvc_Holder h;
    h.title = "t";
    h.strings = std::make_shared<TestSvc_ArrayOfString>();
    h.strings->string = {"a", "b"};
    std::map<std::string, std::string> seen;
    // The visitor is called with a different value type per kind of field, so the branches are
    // chosen at compile time; a field of a type not named here would leave no entry in seen.
    visitFields(h, [&](const FieldDescriptor& f, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::optional<std::string>>) seen[std::string(f.name)] = v.value_or("absent");
        else if constexpr (std::is_same_v<V, RecordRef>) {
            // A nested record is handed out even when it is null, so the pointer is checked before
            // its own fields are visited.
            std::string inner = v.record ? "record" : "null";
            if (v.record)
                visitFields(*v.record, [&](const FieldDescriptor&, const auto& iv) {
                    // Only a list of strings adds its size: strings becomes record:2.
                    if constexpr (std::is_same_v<std::decay_t<decltype(iv)>, std::vector<std::string>>)
                        inner += ":" + std::to_string(iv.size());
                });
            seen[std::string(f.name)] = inner;
        }
    });
    // Comparing the whole map also catches a field that was skipped, since its key would be
    // missing.
    EXPECT_EQ(seen, (std::map<std::string, std::string>{
                        {"title", "t"}, {"items", "null"}, {"strings", "record:2"}, {"first", "null"}}));
}
