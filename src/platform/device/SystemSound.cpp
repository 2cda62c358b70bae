/*
 * Hands each sound to one process-wide player, or writes a log line when none is installed.
 */
#include "platform/device/SystemSound.h"

#include <mutex>

#include "platform/foundation/Log.h"

namespace device {

namespace {

std::mutex& playerMutex() {
    static std::mutex m;
    return m;
}

SystemSound::Player& currentPlayer() {
    static SystemSound::Player p;
    return p;
}

}  // namespace

void SystemSound::play(const std::string& name, const std::string& type) {
    // Called through a copy after the lock is released, so that a player may itself play a sound
    // or replace the player without a deadlock.
    Player player;
    {
        std::lock_guard lock(playerMutex());
        player = currentPlayer();
    }
    if (player) {
        player(name, type);
        return;
    }
    fnd::Log::line("sound: " + name + "." + type);
}

SystemSound::Player SystemSound::setPlayer(Player player) {
    std::lock_guard lock(playerMutex());
    Player previous = std::move(currentPlayer());
    currentPlayer() = std::move(player);
    return previous;
}

}  // namespace device
