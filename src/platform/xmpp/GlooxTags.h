#pragma once
// Conversion between the neutral element and gloox's tag (for code that talks to gloox).
#include <gloox/tag.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/xmpp/Element.h"

namespace xmpp::detail {

Element fromTag(const gloox::Tag& tag);
// Whether every name, attribute value and text of the tree is well-formed UTF-8. gloox's
// parser passes any bytes on; text that is not UTF-8 is not XML.
bool wellFormedUtf8(const gloox::Tag& tag);
// gloox's tree drops, without a word, a text or attribute value that holds a byte XML never
// allows (a control character but tab, LF and CR; C0, C1, F5 to FF, which no UTF-8 holds),
// and a name holding one ends the connection. The bytes read, with each such byte replaced
// by bytes gloox keeps and that are never UTF-8 (an encoded surrogate), so that
// wellFormedUtf8 refuses the stanza they are in; nullopt when there is none.
std::optional<std::string> markDroppedBytes(std::string_view bytes);
// A new tag tree; the caller (usually gloox's send) owns it.
gloox::Tag* toTag(const Element& e);

}  // namespace xmpp::detail
