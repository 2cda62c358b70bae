#pragma once
// Conversion between the neutral element and gloox's tag (for code that talks to gloox).
#include <gloox/tag.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/xmpp/Element.h"

namespace xmpp::detail {

Element fromTag(const gloox::Tag& tag);
// A new tag tree; the caller (usually gloox's send) owns it.
gloox::Tag* toTag(const Element& e);
// What the server sent, as a tag tree of the kind gloox's own parser builds, for gloox to
// handle: names split at their prefix, declarations as namespaces, a top-level element's
// prefix declared on the stream's start tag (`header`) bound on the element itself. The
// caller owns it.
gloox::Tag* incomingTag(const Element& e, const Element* header);

}  // namespace xmpp::detail
