#pragma once
// A page's bytes as UTF-8 text.
#include <string>
#include <string_view>

namespace web {

// The character set of a page: its byte order mark, else the answer's ("charset" of the
// Content-Type), else the one a meta element names in its first 1024 bytes, else UTF-8.
// Names as written, lower-case ("gbk", "utf-8").
std::string charsetOf(std::string_view bytes, const std::string& headerCharset);

// The bytes in UTF-8 from their character set (GBK and GB2312 read as GB18030, which holds
// them; Latin-1 as windows-1252, as browsers read it; an unknown one as UTF-8). A sequence
// the set does not know and a NUL become U+FFFD; the byte order mark goes.
std::string decodeText(std::string_view bytes, const std::string& charset);

}  // namespace web
