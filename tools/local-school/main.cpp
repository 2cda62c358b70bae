// local-school: plays the school's services and its chat server on 127.0.0.1 until it is
// stopped; with --classmate-settings also the school of the sample student's classmate 李四
// on the same chat server, so that a second client logged in as him sees what reached him.
//   local-school [--port N] [--settings FILE] [--classmate-settings FILE] [--requests FILE] [--no-chat]
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "LocalSchool.h"
#include "chat-server/ProsodyServer.h"

// Reads the options, starts the school and, unless told not to, the chat server, then a second
// school when a classmate settings path is given. Once everything is up it writes the settings
// files, prints the addresses and sleeps until SIGINT or SIGTERM. Exit codes are 2 for a bad
// option or an unwritable file, 1 when the chat server does not start or an exception arrives, and
// 0 after --help or a normal stop.
int main(int argc, char** argv) {
    int port = 0;
    std::string settingsPath, classmatePath, requestsPath;
    bool chat = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // "--port" falls through to the unknown-option branch and exits with 2.
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--settings" && i + 1 < argc) {
            settingsPath = argv[++i];
        } else if (arg == "--classmate-settings" && i + 1 < argc) {
            classmatePath = argv[++i];
        } else if (arg == "--requests" && i + 1 < argc) {
            requestsPath = argv[++i];
        } else if (arg == "--no-chat") {
            chat = false;
        } else if (arg == "--help") {
            std::cout
                << "usage: local-school [--port N] [--settings FILE] [--classmate-settings FILE] [--requests FILE] "
                   "[--no-chat]\n";
            return 0;
        } else {
            std::cerr << "local-school: unknown option " << arg << " (try --help)\n";
            return 2;
        }
    }
    // Blocked before any server exists, because threads copy the mask when they are created and
    // sigwait needs the signals blocked. A signal that comes during startup stays pending and ends
    // the wait at once.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the server thread inherits the mask

    try {
        const auto data = localschool::sampleData();
        localschool::LocalSchool school(data, static_cast<std::uint16_t>(port));
        if (!requestsPath.empty() && !school.logRequestsTo(requestsPath)) {
            std::cerr << "local-school: cannot write " << requestsPath << "\n";
            return 2;
        }
        // Stays null with --no-chat, and settingsJSON is then given a null pointer. Declared
        // outside the if so that the server lives until the try block ends.
        localschool::ChatServerPtr chatServer;
        if (chat) {
            std::string error;
            chatServer = localschool::startChat(data, &error);
            if (!chatServer) {
                std::cerr << "local-school: the chat server did not start (" << error
                          << "); --no-chat runs without it\n";
                return 1;
            }
        }
        // The classmate's school: his own services on a port of their own, his chat account
        // on the same chat server.
        const auto classmate = localschool::sampleClassmate();
        std::unique_ptr<localschool::LocalSchool> classmateSchool;
        if (!classmatePath.empty()) classmateSchool = std::make_unique<localschool::LocalSchool>(classmate);
        // An empty path means the file was not asked for and counts as success. A failed open also
        // makes the insertion fail, so one test after writing covers both.
        const auto write = [](const std::string& path, const std::string& settings) {
            if (path.empty()) return true;
            std::ofstream out(path);
            out << settings;
            if (out) return true;
            std::cerr << "local-school: cannot write " << path << "\n";
            return false;
        };
        // Written only now because the settings depend on servers that are already running.
        if (!write(settingsPath, school.settingsJSON(chatServer.get())) ||
            (classmateSchool && !write(classmatePath, classmateSchool->settingsJSON(chatServer.get()))))
            return 2;
        std::cout << "login service: " << school.baseURL() << "PELXWebService/PELXMainServiceV2.asmx\n"
                  << "main service:  " << school.baseURL() << "PelxWebService/PELXMainService.asmx\n"
                  << "news service:  " << school.baseURL() << "key/PELXNewsService.asmx\n"
                  << "account:       " << data.loginname << " / " << data.password << "\n"
                  << "class codes:   roll call " << data.rollCallCode << ", lecture " << data.lectureCode << ", quiz "
                  << data.quizCode << "\n";
        if (chatServer)
            std::cout << "chat server:   127.0.0.1:" << chatServer->c2sPort() << " (domain " << chatServer->domain()
                      << "; the school notifications after a chat login, until answered)\n";
        if (!settingsPath.empty()) std::cout << "settings:      " << settingsPath << "\n";
        if (classmateSchool)
            std::cout << "classmate:     " << classmate.loginname << " / " << classmate.password << " (李四, at "
                      << classmateSchool->baseURL() << "; settings " << classmatePath << ")\n";
        // endl flushes, so a program reading this through a pipe sees "ready" before the wait
        // below, and by then the settings files have been written.
        std::cout << "ready" << std::endl;
        int sig = 0;
        // Returning from the wait, instead of dying from the signal, lets the schools and the chat
        // server be destroyed in reverse order of their declaration.
        sigwait(&stop, &sig);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
