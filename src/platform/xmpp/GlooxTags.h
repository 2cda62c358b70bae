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
// A new tag tree; the caller (usually gloox's send) owns it.
gloox::Tag* toTag(const Element& e);

}  // namespace xmpp::detail
