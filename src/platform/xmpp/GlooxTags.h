#pragma once
// Conversion between the neutral element and gloox's tag (for code that talks to gloox).
#include <gloox/tag.h>

#include "platform/xmpp/Element.h"

namespace xmpp::detail {

Element fromTag(const gloox::Tag& tag);
// A new tag tree; the caller (usually gloox's send) owns it.
gloox::Tag* toTag(const Element& e);

}  // namespace xmpp::detail
