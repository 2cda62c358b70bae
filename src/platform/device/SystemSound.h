#pragma once
// System sounds from the bundle. This machine plays no audio: a play is handed to the
// installed player (tests record it) and otherwise only noted in the log.
#include <functional>
#include <string>

namespace device {

class SystemSound {
public:
    using Player = std::function<void(const std::string& name, const std::string& type)>;
    // Plays the bundle resource name.type.
    static void play(const std::string& name, const std::string& type);
    // Replaces the player; returns the previous one. nullptr restores the default.
    static Player setPlayer(Player player);
};

}  // namespace device
