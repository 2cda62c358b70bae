// The look of plain HTML: what a browser gives each element before the page's own styles.
#include "platform/web/Page.h"

namespace web {

// Rules lean on the cascade, so selectors and their order matter. [hidden] outranks a plain
// element name, so a hidden div stays hidden though div is a block further down; "ul ul" outranks
// "ul", so nested lists lose their outer margins, and three levels deep the bullet turns square.
// Heading margins are in em of the heading's own size: in 16px text an h1 is 32px with margins of
// 21.44px. Cells inherit vertical-align from their row, and the row from its group, which is how
// middle reaches them. The raw string ends only at its css delimiter, so parentheses and quotes
// need no escaping.
const char* const kDefaultStyleSheet = R"css(
html { display: block; height: 100%; width: 100%; position: relative; }
head, meta, title, link, style, script, base, template, datalist, [hidden], area, param, noembed, noframes {
    display: none;
}
body { display: block; margin: 8px; height: auto; width: auto; color: black; line-height: normal; }
address, blockquote, center, div, figure, figcaption, footer, form, header, hr, legend, listing, main, p, plaintext,
pre, xmp, article, aside, nav, section, hgroup, details, summary, fieldset, dialog { display: block; }
p { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
address, cite, dfn, em, i, var { font-style: italic; }
center { text-align: center; }
h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
b, strong, th { font-weight: bold; }
pre, xmp, plaintext, listing { white-space: pre; margin-top: 1em; margin-bottom: 1em; }
pre, xmp, plaintext, listing, code, kbd, samp, tt { font-family: monospace; }
big { font-size: larger; }
small, sub, sup { font-size: smaller; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
nobr { white-space: nowrap; }
hr { border: 1px inset #eee; margin: 0.5em auto; height: 0; }
br { display: block; }
img { display: inline-block; }
a:link, a:visited { color: #0000ee; text-decoration: underline; }
a[href] { color: #0000ee; text-decoration: underline; }
ul, ol, menu, dir { display: block; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ol ul, ol ul ul, ul ol ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dl { display: block; margin-top: 1em; margin-bottom: 1em; }
dt { display: block; }
dd { display: block; margin-left: 40px; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] td, table[border] th { border: 1px inset gray; }
table[border] { border: 1px outset gray; }
input, select, button, textarea { display: inline-block; border: 1px solid #a9a9a9; padding: 1px 2px; }
textarea { white-space: pre-wrap; }
fieldset { margin: 0 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #c0c0c0; }
mark { background-color: yellow; color: black; }
iframe { display: inline-block; border: 2px inset #eee; width: 300px; height: 150px; }
)css";

}  // namespace web
