#pragma once
// The layer graph of src/ and its check. Each folder under src/ with a CMakeLists.txt is a
// layer; the graph (written once, in docs/architecture.md, as a ```layers block) says which
// layers each may use. A file may include headers of its own layer and of the layers on
// its row, nothing else.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// One row: the layers it names (exact, or with "*" standing for one folder name) and the
// layers they may use ("*" alone: every layer).
struct Row {
    std::vector<std::string> names;
    std::vector<std::string> uses;
    int line = 0;  // in the markdown file
};

// The rows of the first ```layers block of the text: "names: uses", an indented line going
// on with the uses of the row above, "#" starting a comment. Problems (no block, a
// malformed line) are added to errors.
std::vector<Row> parseGraph(std::string_view markdown, std::vector<std::string>& errors);

// "*" stands for one folder name; a lone "*" matches every layer.
bool matches(std::string_view pattern, std::string_view layer);

// Checks the tree at root (root/docs/architecture.md, root/src). Returns the problems,
// each "path:line: what", sorted; empty when the tree keeps the graph.
std::vector<std::string> checkTree(const std::filesystem::path& root);

}  // namespace layers
