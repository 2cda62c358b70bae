// local-school: plays the school's services and its chat server on 127.0.0.1 until it is
// stopped.
//   local-school [--port N] [--settings FILE] [--requests FILE] [--no-chat]
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "LocalSchool.h"
#include "chat-server/ProsodyServer.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string settingsPath, requestsPath;
    bool chat = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--settings" && i + 1 < argc) {
            settingsPath = argv[++i];
        } else if (arg == "--requests" && i + 1 < argc) {
            requestsPath = argv[++i];
        } else if (arg == "--no-chat") {
            chat = false;
        } else if (arg == "--help") {
            std::cout << "usage: local-school [--port N] [--settings FILE] [--requests FILE] [--no-chat]\n";
            return 0;
        } else {
            std::cerr << "local-school: unknown option " << arg << " (try --help)\n";
            return 2;
        }
    }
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
        if (!settingsPath.empty()) {
            std::ofstream out(settingsPath);
            out << school.settingsJSON(chatServer.get());
            if (!out) {
                std::cerr << "local-school: cannot write " << settingsPath << "\n";
                return 2;
            }
        }
        std::cout << "login service: " << school.baseURL() << "PELXWebService/PELXMainServiceV2.asmx\n"
                  << "main service:  " << school.baseURL() << "PelxWebService/PELXMainService.asmx\n"
                  << "news service:  " << school.baseURL() << "key/PELXNewsService.asmx\n"
                  << "account:       " << data.loginname << " / " << data.password << "\n"
                  << "class codes:   roll call " << data.rollCallCode << ", lecture " << data.lectureCode
                  << ", quiz " << data.quizCode << "\n";
        if (chatServer)
            std::cout << "chat server:   127.0.0.1:" << chatServer->c2sPort() << " (domain " << chatServer->domain()
                      << "; the school notifications after each chat login)\n";
        if (!settingsPath.empty()) std::cout << "settings:      " << settingsPath << "\n";
        std::cout << "ready" << std::endl;
        int sig = 0;
        sigwait(&stop, &sig);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
