#pragma once
// The value rules of the wire: how text, numbers, booleans and bytes become element text
// and come back from it. The school's servers expect every sent text escaped twice and
// send texts whose entities must be decoded a second time; both halves live here.
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "soap/core/XsdBoolean.h"

namespace soap {

// The content of a text node for a sent value: the value escaped once by hand
// (quotation mark, apostrophe, less-than, greater-than as their entities) so that the
// serialiser's own escaping makes it the doubly escaped form. The ampersand is left to the
// serialiser: escaping it twice and resolving once gives it back unchanged.
std::string wireText(std::string_view value);
// The second decoding of a received text: "&amp;" first, then "&quot;", "&apos;",
// "&lt;", "&gt;", each replaced everywhere in one pass.
std::string unwireText(std::string_view text);

// The joined text and CDATA children of an element, as the parser decoded them; nullopt
// when it has none.
std::optional<std::string> rawElementText(const xmlNode* element);

// Text of simple values.
using fnd::numberText;
// Bytes are sent as fnd::base64Encode writes them and read leniently: white space and
// "=" skipped anywhere; any other foreign character, or a last group of one character,
// gives nullopt.
std::optional<fnd::Bytes> base64Decode(std::string_view text);
// Leading white space skipped, the longest decimal prefix taken, 0 when there is none.
double parseNumber(std::string_view text);

// Readers of one element, by the rules above (the text rule decodes a second time).
std::optional<std::string> readText(const xmlNode* element);
double readNumber(const xmlNode* element);  // never absent: no text gives 0
std::optional<XsdBoolean> readBoolean(const xmlNode* element);
std::optional<fnd::Bytes> readBytes(const xmlNode* element);

// A new element of doc named "prefix:name" (the bare name for an empty prefix), with no
// namespace object: the envelope's declaration binds the prefix.
xmlNodePtr newElement(xmlDocPtr doc, std::string_view name, std::string_view prefix);
// A new element holding the sent form of text (no content for the empty text).
xmlNodePtr newTextElement(xmlDocPtr doc, std::string_view name, std::string_view prefix, std::string_view text);

// The local name of an element (never null for an element) and a byte compare.
bool hasLocalName(const xmlNode* node, std::string_view name);
bool isElement(const xmlNode* node);

}  // namespace soap
