#pragma once
// What a page may take of this device: pages past a cap fail their load with a clear error
// (PageErrorDomain) before the engine builds them; pictures past theirs fail alone and
// keep their box.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Error.h"

namespace web {

inline constexpr std::size_t kMaxDocumentBytes = 10u * 1024u * 1024u;
// Elements nested deeper than browsers build (they stop nesting at this depth).
inline constexpr int kMaxDepth = 512;
// Elements and words: each is a box the engine keeps, lays out and draws.
inline constexpr std::size_t kMaxNodes = 300000;
// Selectors of the page's style sheets: each is matched against every element.
inline constexpr std::size_t kMaxStyleRules = 10000;
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;
// Style sheets a page links and their size.
inline constexpr std::size_t kMaxStyleSheets = 8;
inline constexpr std::size_t kMaxStyleSheetBytes = 1024u * 1024u;
// Tables inside tables: the engine lays a table out again for every pass of the table
// around it, so each level multiplies the cost.
inline constexpr int kMaxTableDepth = 8;

// What building and laying out one page may take on its thread: CPU time and growth of
// the process's memory. Checked as the engine goes, so a page over it stops there.
struct PageBudget {
    double cpuSeconds = 3.0;
    std::size_t memoryBytes = 256u * 1024u * 1024u;
};

inline constexpr const char* kPageErrorDomain = "web.PageError";
enum PageErrorCode : int {
    kPageTooLarge = 1,
    kPageTooDeep = 2,
    kPageTooManyNodes = 3,
    kPageTooManyStyleRules = 4,
    kPageContentNotShown = 5,
    kPageTablesTooDeep = 6,
    kPageTooSlow = 7,
    kPageTooMuchMemory = 8,
};

// A span of the markup to be written another way before the engine reads it.
struct MarkupFix {
    std::size_t at = 0, length = 0;
    std::string text;
};

// What a look through the page's markup found: the caps it passes, the style sheets it
// links (addresses as written), and the table spans to clamp (in the order they come).
struct PageSurvey {
    std::optional<ui::Error> error;
    std::vector<std::string> styleSheets;
    std::vector<MarkupFix> fixes;
};

// A look through the markup (UTF-8) as the tree builder will nest it, counting no less
// than it builds: elements left open by the page count until a like one or an end tag
// closes them.
PageSurvey surveyPage(std::string_view html);
// The number of selectors of a style sheet's text.
std::size_t countStyleRules(std::string_view css);
// The markup with the fixes of its survey made (those inside it, for a first part).
std::string withFixes(std::string_view html, const std::vector<MarkupFix>& fixes);

ui::Error pageError(PageErrorCode code);

}  // namespace web
