// Arbitrary bytes as a stanza text: no crash, and a tree that was read writes back to
// text that reads as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/xmpp/Element.h"
#include "platform/xmpp/Stanza.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto e = xmpp::Element::parse(text)) {
        auto again = xmpp::Element::parse(e->xml());
        if (!again || !(*again == *e)) std::abort();
        (void)xmpp::delayedDeliveryTime(*e);
    }
    return 0;
}
