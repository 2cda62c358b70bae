#pragma once
// The markup of rich-text labels: <font size=N color='#RRGGBB'>…</font> and <b>…</b>,
// nested, with the entities &lt; &gt; &amp; &quot; &apos; and &#N; / &#xH;. Attribute
// values may be quoted with ' or " or stand bare; tag names are read in any case. Whatever
// is not that markup (another tag, a closing tag with nothing open, a stray & or <) is
// text as typed. Text from outside goes in through escapeMarkup, so it can never become
// markup. Safe on any thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

// Sizes beyond this are taken as this (a size from markup must not make drawing a page
// of glyphs unaffordable).
inline constexpr double kMaxMarkupFontSize = 200;

// The runs the markup shows, outside any tag in the given font and colour. Adjacent runs
// of the same look are one run; empty text gives no runs.
std::vector<TextRun> parseMarkup(std::string_view markup, const Font& font, Color color);

// The text with & < > " ' written as entities: in markup it shows exactly as given.
std::string escapeMarkup(std::string_view text);

}  // namespace ui
