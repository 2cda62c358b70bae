// Checks that every file under src/ includes only headers of layers its own layer may use,
// by the graph in docs/architecture.md. Usage: layer-check [SOURCE-ROOT]
#include <iostream>

#include "layer-check/LayerCheck.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::string(argv[1]).rfind("-", 0) == 0)) {
        std::cerr << "usage: layer-check [SOURCE-ROOT]\n";
        return 2;
    }
    const std::filesystem::path root = argc == 2 ? argv[1] : ".";
    const auto errors = layers::checkTree(root);
    for (const auto& e : errors) std::cerr << e << "\n";
    if (!errors.empty()) {
        std::cerr << "layer-check: " << errors.size() << " problem(s); the graph is in docs/architecture.md\n";
        return 1;
    }
    std::cout << "layer-check: every include keeps the layer graph\n";
    return 0;
}
