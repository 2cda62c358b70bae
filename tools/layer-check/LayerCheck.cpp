/*
 * Compares the include lines of a source tree with a dependency graph written in markdown and
 * returns the problems as strings. checkTree drives it: it parses the rows, finds the layers on
 * disk, expands each layer's row into a set of concrete layers, searches those sets for cycles,
 * then checks the sources against them. The sets must be filled before the last two steps, which
 * both read them. Problems are gathered rather than thrown, so one run can show problems of
 * several kinds.
 */
#include "layer-check/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {

namespace {

const char* const kGraphFile = "docs/architecture.md";

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Keeps empty pieces, so "a/b" gives two segments and "" gives one empty segment. The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) return out;
        start = slash + 1;
    }
}

// A file that cannot be opened reads as an empty string; for the graph file, parseGraph then
// reports a missing block.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isSource(const fs::path& p) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".inc", ".def", ".c", ".cc", ".cpp"};
    return kinds.count(p.extension().string()) > 0;
}

// One spelling for paths, with forward slashes and no "." detours, so they compare equal to the
// names written in the graph.
std::string generic(const fs::path& p) { return p.lexically_normal().generic_string(); }

// The layers of the tree: every folder under src with a CMakeLists.txt, as "a/b".
std::set<std::string> findLayers(const fs::path& src) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file() && e.path().filename() == "CMakeLists.txt")
            out.insert(generic(e.path().parent_path().lexically_relative(src)));
    return out;
}

// The layer owning a path under src: its nearest folder that is a layer; "" for none.
std::string ownerOf(const fs::path& relative, const std::set<std::string>& all) {
    // For "a/b/c/x.h" this tries "a/b/c", then "a/b", then "a", so the deepest of nested layers
    // wins. A file directly in src has an empty parent and gets no owner.
    for (fs::path dir = relative.parent_path(); !dir.empty(); dir = dir.parent_path())
        if (all.count(generic(dir))) return generic(dir);
    return {};
}

}  // namespace

bool matches(std::string_view pattern, std::string_view layer) {
    if (pattern == "*") return true;
    const auto p = segments(pattern), l = segments(layer);
    if (p.size() != l.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != "*" && p[i] != l[i]) return false;
    return true;
}

// Reads line by line with two flags: inBlock for being between the fences, seen for having met the
// opening one. A malformed line is reported and skipped, and the rows after it are still read.
std::vector<Row> parseGraph(std::string_view markdown, std::vector<std::string>& errors) {
    std::vector<Row> rows;
    std::istringstream in{std::string(markdown)};
    bool inBlock = false, seen = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Lines outside the block count too, so the number is the one an editor shows for the
        // markdown file.
        ++number;
        const std::string where = std::string(kGraphFile) + ":" + std::to_string(number) + ": ";
        if (!inBlock) {
            // seen stays true once the block closes, which is why a second ```layers block is
            // ignored.
            if (!seen && line.rfind("```layers", 0) == 0) inBlock = seen = true;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            inBlock = false;
            continue;
        }
        // Without a '#', find gives npos and the whole line is kept. Blank and comment lines end
        // at the next check, so text[0] below has a character to read.
        const std::string text = line.substr(0, line.find('#'));
        if (words(text).empty()) continue;
        const auto colon = text.find(':');
        if (colon == std::string::npos && !rows.empty() && (text[0] == ' ' || text[0] == '\t')) {
            // An indented line goes on with the row above.
            for (std::string& w : words(text)) rows.back().uses.push_back(std::move(w));
            continue;
        }
        if (colon == std::string::npos) {
            errors.push_back(where + "a row is \"layer ...: layers it may use\"");
            continue;
        }
        // "a/b c: d e" becomes names {a/b, c} and uses {d, e}. The split is at the first colon.
        Row row{words(text.substr(0, colon)), words(text.substr(colon + 1)), number};
        // The nameless row is kept all the same, so indented lines below it join it and not an
        // earlier row. It matches no layer.
        if (row.names.empty()) errors.push_back(where + "a row names no layer");
        rows.push_back(std::move(row));
    }
    if (!seen) errors.push_back(std::string(kGraphFile) + ": no ```layers block");
    else if (inBlock) errors.push_back(std::string(kGraphFile) + ": the ```layers block is not closed");
    return rows;
}

std::vector<std::string> checkTree(const fs::path& root) {
    std::vector<std::string> errors;
    // Made absolute and normal because the paths below are compared with src as text, without
    // asking the file system.
    const fs::path src = (fs::absolute(root) / "src").lexically_normal();
    if (!fs::is_directory(src)) return {src.string() + ": no such folder"};
    // Parse errors do not stop the check; it goes on with the rows that could be read.
    std::vector<Row> rows = parseGraph(readFile(root / kGraphFile), errors);
    const std::set<std::string> all = findLayers(src);

    // Every exact name in the graph is a layer of the tree, so the graph cannot go stale.
    for (const Row& row : rows) {
        std::vector<std::string> named = row.names;
        named.insert(named.end(), row.uses.begin(), row.uses.end());
        // Names with a star are exempt, as a pattern may match nothing.
        for (const std::string& n : named)
            if (n.find('*') == std::string::npos && !all.count(n))
                errors.push_back(std::string(kGraphFile) + ":" + std::to_string(row.line) + ": \"" + n +
                                 "\" is no folder of src/ with a CMakeLists.txt");
    }

    // The first row that names a layer is its row; every layer has one.
    std::map<std::string, std::set<std::string>> allowed;
    for (const std::string& layer : all) {
        const Row* found = nullptr;
        for (const Row& row : rows) {
            for (const std::string& n : row.names)
                if (matches(n, layer)) found = &row;
            if (found) break;
        }
        if (!found) {
            errors.push_back("src/" + layer + ": no row in the layer graph of " + kGraphFile);
            continue;
        }
        // Patterns are expanded to real layer names here. The layer itself is left out, since a
        // use of "*" would otherwise give it an edge to itself and count as a cycle.
        auto& uses = allowed[layer];
        for (const std::string& u : found->uses)
            for (const std::string& other : all)
                if (other != layer && matches(u, other)) uses.insert(other);
    }

    // No cycles: a layer never reaches itself through the graph.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    // Depth-first search; a layer not met yet has state 0, the default of the map. It is a
    // std::function so that the lambda can call itself by name.
    std::function<void(const std::string&)> visit = [&](const std::string& layer) {
        state[layer] = 1;
        path.push_back(layer);
        // The recursion may add entries to allowed while this set is being walked; a std::map
        // keeps references to its elements valid on insertion. A layer without a row gets an empty
        // set.
        for (const std::string& next : allowed[layer]) {
            if (state[next] == 1) {
                std::string cycle;
                // Printing starts where next stands on the path: with the path a, b, c and c using
                // b, the message shows "b -> c -> b" and leaves out a.
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
                errors.push_back(std::string(kGraphFile) + ": the layer graph has a cycle: " + cycle + next);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[layer] = 2;
    };
    for (const std::string& layer : all)
        if (state[layer] == 0) visit(layer);

    // Group 1 is the opening mark, group 2 the path. The match is by line, so an include under an
    // inactive #if counts as well.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(src);
        const std::string shown = "src/" + generic(relative);
        const std::string layer = ownerOf(relative, all);
        if (layer.empty()) {
            errors.push_back(shown + ": belongs to no layer (no CMakeLists.txt in its folder or above)");
            continue;
        }
        std::istringstream in(readFile(file));
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            // A cheap test that spares most lines the regex.
            if (line.find("include") == std::string::npos) continue;
            std::smatch m;
            if (!std::regex_search(line, m, kInclude)) continue;
            const bool quoted = m[1] == "\"";
            const std::string spelled = m[2];
            // As the compiler looks: beside the file first (quoted only), then from src.
            std::optional<fs::path> header;
            for (const fs::path& candidate : {file.parent_path() / spelled, src / spelled}) {
                if (!quoted && candidate != src / spelled) continue;
                if (fs::is_regular_file(candidate)) {
                    header = candidate.lexically_normal();
                    break;
                }
            }
            const std::string where = shown + ":" + std::to_string(number) + ": ";
            if (!header) {
                // An angle-bracket include not found under src is taken for a system or library
                // header and passes.
                if (quoted) errors.push_back(where + "includes \"" + spelled + "\", which is no header under src/");
                continue;
            }
            const fs::path headerRelative = header->lexically_relative(src);
            // A "../" path can reach an existing file outside src, whose relative path then begins
            // with "..".
            if (headerRelative.empty() || *headerRelative.begin() == "..") {
                errors.push_back(where + "includes \"" + spelled + "\", which is no header under src/");
                continue;
            }
            const std::string target = ownerOf(headerRelative, all);
            // A header without an owner has an empty target, which is in no set, so it is reported
            // as layer "(none)".
            if (target == layer || allowed[layer].count(target)) continue;
            errors.push_back(where + "includes " + generic(headerRelative) + " of layer " +
                             (target.empty() ? std::string("(none)") : target) + ", which " + layer + " may not use");
        }
    }
    std::sort(errors.begin(), errors.end());
    return errors;
}

}  // namespace layers
