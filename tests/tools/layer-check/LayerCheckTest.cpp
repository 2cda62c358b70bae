// The include check against the layer graph: a small tree with each kind of fault, and the
// project's own tree with a wrong include planted in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "layer-check/LayerCheck.h"
#include "support/store/TempDir.h"

namespace fs = std::filesystem;

namespace {

const char* const kGraph = R"(# Architecture

```layers
base:
mid:          base
top:          mid
              base   # goes on with the row above
plug/core:    base
plug/*:       plug/core base
```
)";

class Tree {
public:
    fs::path root() const { return dir_.path(); }

    // Replaces a file that is already there, which is how a case swaps the whole graph. The stream
    // is a temporary, so the text is flushed and the file closed before the check reads it.
    void write(const std::string& relative, const std::string& text) const {
        const fs::path p = root() / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void append(const std::string& relative, const std::string& text) const {
        std::ofstream(root() / relative, std::ios::app) << text;
    }
    // Starts from kGraph, not from the file on disk, so a second edit would drop the first. Only
    // the first match is replaced, and a text that is not in the graph makes replace throw.
    void editGraph(const std::string& from, const std::string& to) const {
        std::string g = kGraph;
        g.replace(g.find(from), from.size(), to);
        write("docs/architecture.md", g);
    }
    // The CMakeLists.txt is what makes the folder count as a layer. The case with src/loose writes
    // a header without one and expects it to belong to no layer.
    void layer(const std::string& name, const std::string& header, const std::string& text) const {
        write("src/" + name + "/CMakeLists.txt", "campus_library(x)\n");
        write("src/" + name + "/" + header, text);
    }

private:
    campus_test::TempDir dir_;
};

// Builds a tree that must pass as it stands, which the case "none" proves, so an error in another
// case comes from its planted fault. The lengths of these files fix the line numbers expected
// below.
void smallTree(const Tree& t) {
    t.write("docs/architecture.md", kGraph);
    t.layer("base", "Base.h", "#pragma once\n#include <vector>\n");
    t.layer("mid", "Mid.h", "#pragma once\n#include \"base/Base.h\"\n");
    t.layer("top", "Top.h", "#pragma once\n#include \"mid/Mid.h\"\n");
    t.write("src/top/Top.cpp", "#include \"Top.h\"\n#include \"base/Base.h\"\n#include <string>\n");
    t.layer("plug/core", "Core.h", "#pragma once\n#include \"base/Base.h\"\n");
    t.layer("plug/a", "A.h", "#pragma once\n#include \"plug/core/Core.h\"\n");
    t.layer("plug/b", "B.h", "#pragma once\n#include \"plug/core/Core.h\"\n#include \"base/Base.h\"\n");
}

}  // namespace

TEST(LayerCheck, EachFaultIsReportedWithItsPlace) {
    struct Case {
        const char* name;
        std::function<void(const Tree&)> plant;
        std::string expected;
    };
    // An empty expected text means the tree must pass; otherwise it is a part of the first error.
    // In the cycle case base gains top, and top's own use of base closes the circle.
    const std::vector<Case> cases = {
        {"none", [](const Tree&) {}, ""},
        {"upward include", [](const Tree& t) { t.append("src/mid/Mid.h", "#include \"top/Top.h\"\n"); },
         "src/mid/Mid.h:3: includes top/Top.h of layer top, which mid may not use"},
        {"relative path", [](const Tree& t) { t.append("src/base/Base.h", "  #  include \"../top/Top.h\"\n"); },
         "src/base/Base.h:3: includes top/Top.h of layer top, which base may not use"},
        {"angle brackets", [](const Tree& t) { t.append("src/base/Base.h", "#include <mid/Mid.h>\n"); },
         "src/base/Base.h:3: includes mid/Mid.h of layer mid, which base may not use"},
        {"sibling by pattern", [](const Tree& t) { t.append("src/plug/a/A.h", "#include \"plug/b/B.h\"\n"); },
         "src/plug/a/A.h:3: includes plug/b/B.h of layer plug/b, which plug/a may not use"},
        {"first row wins", [](const Tree& t) { t.append("src/plug/core/Core.h", "#include \"plug/a/A.h\"\n"); },
         "src/plug/core/Core.h:3: includes plug/a/A.h of layer plug/a, which plug/core may not use"},
        {"header outside src",
         [](const Tree& t) { t.append("src/top/Top.cpp", "#include \"support/ui/UiDriver.h\"\n"); },
         "src/top/Top.cpp:4: includes \"support/ui/UiDriver.h\", which is no header under src/"},
        {"folder without a row", [](const Tree& t) { t.layer("extra", "Extra.h", "#pragma once\n"); },
         "src/extra: no row in the layer graph of docs/architecture.md"},
        {"file outside any layer", [](const Tree& t) { t.write("src/loose/Loose.h", "#pragma once\n"); },
         "src/loose/Loose.h: belongs to no layer"},
        {"row naming no folder", [](const Tree& t) { t.append("docs/architecture.md", "```layers\n"); },
         ""},  // only the first block counts
        {"stale row", [](const Tree& t) { t.editGraph("mid:          base", "mid: base gone"); },
         "docs/architecture.md:5: \"gone\" is no folder of src/ with a CMakeLists.txt"},
        {"cycle", [](const Tree& t) { t.editGraph("base:", "base: top"); },
         "the layer graph has a cycle: base -> top -> base"},
        {"no graph", [](const Tree& t) { t.write("docs/architecture.md", "# Architecture\n"); },
         "docs/architecture.md: no ```layers block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps one planted fault from showing up in the next.
        Tree tree;
        smallTree(tree);
        c.plant(tree);
        const auto errors = layers::checkTree(tree.root());
        if (c.expected.empty()) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // Stops the test before front() is called on an empty list. Only the first error is
        // compared, so further ones would not fail a case.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
    }
}

// The project's own sources and graph, copied: clean they pass; one wrong include planted
// in the foundation fails with its place.
TEST(LayerCheck, TheProjectTreePassesAndFailsOnAPlantedInclude) {
    Tree tree;
    // The copy of a single file does not create its parent folder, so docs must be there first.
    // Working on a copy also keeps the planted include out of the real sources.
    fs::create_directories(tree.root() / "docs");
    fs::copy(fs::path(CAMPUS_SOURCE_DIR) / "docs/architecture.md", tree.root() / "docs/architecture.md");
    fs::copy(fs::path(CAMPUS_SOURCE_DIR) / "src", tree.root() / "src", fs::copy_options::recursive);
    const auto clean = layers::checkTree(tree.root());
    EXPECT_TRUE(clean.empty()) << clean.front();

    tree.append("src/platform/foundation/Clock.cpp", "#include \"store/DBManager.h\"\n");
    const auto errors = layers::checkTree(tree.root());
    // Exactly one error, so the planted include is reported once and brings no others with it. The
    // texts below leave out the line number, which changes whenever Clock.cpp does.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("src/platform/foundation/Clock.cpp:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("includes store/DBManager.h of layer store, which platform/foundation may not use"),
              std::string::npos)
        << errors[0];
}
