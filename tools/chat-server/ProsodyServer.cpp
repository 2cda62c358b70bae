/*
 * Builds a throw-away Prosody installation in a temporary folder, runs it, and tears it down with
 * the object. Setup runs in a fixed order: certificates, component secret, configuration, account
 * registration, then the server itself, since each step reads files that earlier ones wrote. Every
 * helper program goes through the process functions, and the first failure ends setup with its
 * output in the error text. The server counts as started once its ports accept connections and its
 * log names them; otherwise it is restarted on new ports, up to four attempts in all.
 */
#include "chat-server/ProsodyServer.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "chat-server/Process.h"
#include "platform/xmpp/Stanza.h"

namespace chatserver {
namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// A file that does not exist reads as empty text, so the log can be polled before Prosody has
// created it.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An EC key and certificate: quick to make, and what both TLS ends speak.
bool makeCa(const std::string& dir, const std::string& name, const std::string& cn, std::string* out) {
    // -nodes leaves the key unencrypted: nobody is there to type a passphrase, as the child's
    // standard input is /dev/null.
    return runProgram({"openssl",
                       "req",
                       "-x509",
                       "-newkey",
                       "ec",
                       "-pkeyopt",
                       "ec_paramgen_curve:prime256v1",
                       "-nodes",
                       "-keyout",
                       dir + "/" + name + ".key",
                       "-out",
                       dir + "/" + name + ".crt",
                       "-days",
                       "30",
                       "-subj",
                       "/CN=" + cn,
                       "-addext",
                       "basicConstraints=critical,CA:TRUE",
                       "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"},
                      out) == 0;
}

// A Lua string literal holding any text (a notice is JSON from the caller).
std::string luaString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up do not turn negative and match the control character
    // test; UTF-8 text passes through unchanged.
    for (const unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];  // three digits, so a following digit is not taken in
            // A newline followed by the digit 5 becomes \0105, which Lua reads as byte 10 and then
            // "5"; written as \105 it would be the letter "i".
            std::snprintf(buf, sizeof buf, "\\%03u", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The notices as the harness module's list option; nothing without any.
std::string noticesOption(const std::vector<std::string>& notices) {
    // Two notices a and b give campus_school_notices = { "a", "b" } on a line of its own; the
    // order of the list is kept.
    if (notices.empty()) return {};
    std::string list;
    for (const auto& notice : notices) list += (list.empty() ? "" : ", ") + luaString(notice);
    return "campus_school_notices = { " + list + " }\n";
}

}  // namespace

std::unique_ptr<ProsodyServer> ProsodyServer::start(const Options& options, std::string* error) {
    std::unique_ptr<ProsodyServer> server(new ProsodyServer());
    // On failure the half-built object is destroyed here, and its destructor stops whatever
    // process runs and removes the folder.
    if (!server->setUp(options, error)) return nullptr;
    return server;
}

bool ProsodyServer::setUp(const Options& options, std::string* error) {
    // Returns false in every case, so a failing step can report and leave in one statement.
    auto fail = [&](const std::string& why, const std::string& detail = {}) {
        if (error) *error = why + (detail.empty() ? "" : ": " + detail);
        return false;
    };
    // mkdtemp replaces the X's in place, so this must be a writable array. dir_ is set only after
    // it succeeds; until then it is empty and the destructor removes nothing.
    char tmpl[] = "/tmp/campus-prosody-XXXXXX";
    if (!mkdtemp(tmpl)) return fail("no temporary folder");
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/data");

    std::string out;
    if (!makeCa(dir_, "ca", "Campus Test CA", &out)) return fail("openssl (CA)", out);
    if (!makeCa(dir_, "other-ca", "Unrelated CA", &out)) return fail("openssl (other CA)", out);
    if (runProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    dir_ + "/server.key", "-out", dir_ + "/server.csr", "-subj",
                    "/CN=" + (options.certificateName.empty() ? domain_ : options.certificateName)},
                   &out) != 0)
        return fail("openssl (request)", out);
    // By default this gives "DNS:campus.test,DNS:group.campus.test". With certificateName set,
    // that one name replaces both, so a certificate that does not match the domain can be made.
    const std::string names = options.certificateName.empty() ? "DNS:" + domain_ + ",DNS:" + groupDomain()
                                                              : "DNS:" + options.certificateName;
    // The extensions come from a file because openssl x509 -req does not take them over from the
    // request by default.
    writeText(dir_ + "/server.ext",
              "subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    if (runProgram({"openssl", "x509", "-req", "-in", dir_ + "/server.csr", "-CA", dir_ + "/ca.crt", "-CAkey",
                    dir_ + "/ca.key", "-CAcreateserial", "-out", dir_ + "/server.crt", "-days", "30", "-extfile",
                    dir_ + "/server.ext"},
                   &out) != 0)
        return fail("openssl (sign)", out);

    componentSecret_ = xmpp::newMessageId();
    std::filesystem::copy_file(CAMPUS_CHAT_SERVER_DIR "/mod_campus_harness.lua", dir_ + "/mod_campus_harness.lua");
    config_ = dir_ + "/prosody.cfg.lua";
    // Picks new ports on each call, so a retry does not insist on one that was taken. The secret
    // and config_ must be set before the first call.
    auto writeConfig = [&] {
        c2sPort_ = freeLoopbackPort();
        componentPort_ = freeLoopbackPort();
        // Either option loads Prosody's offline module; keepOfflineMessages also sets the harness
        // module's own switch further down.
        const bool offline = options.keepOfflineMessages || options.plainOfflineStorage;
        std::ostringstream cfg;
        // Order matters in this file: options after a VirtualHost or Component line apply to that
        // host alone, so the global ones, the notices included, have to come before the first of
        // them.
        cfg << "pidfile = \"" << dir_ << "/prosody.pid\"\n"
            << "data_path = \"" << dir_ << "/data\"\n"
            << "plugin_paths = { \"" << dir_ << "\" }\n"
            << "run_as_root = true\n"
            << "daemonize = false\n"
            << "log = { { levels = { min = \"info\" }, to = \"file\", filename = \"" << dir_ << "/prosody.log\" } }\n"
            << "interfaces = { \"127.0.0.1\" }\n"
            << "local_interfaces = { \"127.0.0.1\" }\n"
            << "c2s_ports = { " << c2sPort_ << " }\n"
            << "c2s_interfaces = { \"127.0.0.1\" }\n"
            << "s2s_ports = { }\n"
            << "component_ports = { " << componentPort_ << " }\n"
            << "component_interfaces = { \"127.0.0.1\" }\n"
            << "http_ports = { }\nhttps_ports = { }\n"
            << "c2s_require_encryption = true\n"
            << "authentication = \"internal_hashed\"\n"
            << "storage = \"internal\"\n"
            << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", \"campus_harness\""
            << (options.streamManagement ? ", \"smacks\"" : "")
            << (offline ? ", \"offline\" }\n" : " }\n")
            // A backlog beyond the queue would lose its oldest part to a crash.
            << (options.streamManagement ? "smacks_max_queue_size = " + std::to_string(kStreamManagementQueue) + "\n"
                                         : std::string())
            << (offline ? "modules_disabled = { \"s2s\" }\n" : "modules_disabled = { \"s2s\", \"offline\" }\n")
            << (options.keepOfflineMessages ? "campus_keep_offline = true\n" : "")
            << (options.refuseStreamManagement ? "campus_refuse_stream_management = true\n" : "")
            << (options.noticesWithReferences ? "campus_school_notices_with_references = true\n" : "")
            << (options.clientStanzaLimit
                    ? "c2s_stanza_size_limit = " + std::to_string(options.clientStanzaLimit) + "\n"
                    : std::string())
            << "ssl = { key = \"" << dir_ << "/server.key\", certificate = \"" << dir_ << "/server.crt\" }\n"
            << (options.harnessComponent ? "campus_harness_jid = " + luaString(groupDomain()) + "\n"
                : options.harnessClient  ? "campus_harness_jid = " + luaString(harnessJid()) + "\n"
                                         : "")
            << noticesOption(options.schoolNotices) << "VirtualHost \"" << domain_ << "\"\n"
            << "Component \"" << groupDomain() << "\"\n"
            << "    component_secret = \"" << componentSecret_ << "\"\n";

        writeText(config_, cfg.str());
    };
    writeConfig();

    // Each registration is a process of its own that mostly waits to start: after the first
    // (which makes the data folders), the rest side by side.
    std::vector<int> registered(options.accounts.size(), -1);
    std::vector<std::string> said(options.accounts.size());
    // Runs on several threads without a lock: each call writes only its own slots, and both
    // vectors have their full size beforehand, so nothing is reallocated.
    auto registerOne = [&](std::size_t i) {
        const Account& a = options.accounts[i];
        registered[i] = runProgram({"prosodyctl", "--config", config_, "register", a.user, domain_, a.password},
                                   &said[i]);
    };
    if (!options.accounts.empty()) registerOne(0);
    {
        std::vector<std::thread> registering;
        for (std::size_t i = 1; i < options.accounts.size(); ++i) registering.emplace_back(registerOne, i);
        for (auto& t : registering) t.join();
    }
    // Checked after all threads have joined; if several registrations failed, the first in account
    // order is reported.
    for (std::size_t i = 0; i < options.accounts.size(); ++i)
        if (registered[i] != 0) return fail("prosodyctl register " + options.accounts[i].user, said[i]);
    // A port found free may be taken by another test before Prosody binds it (Prosody
    // then runs on without it); only ports that Prosody reports as its own count.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The old log has to go before the restart, or its lines about the previous ports could be
        // taken for the new server's. The data folder stays, so the accounts need no second
        // registration.
        if (attempt > 0) {
            stopProgram(pid_);
            std::filesystem::remove(dir_ + "/prosody.log");
            writeConfig();
        }
        // -F keeps Prosody in the foreground, so pid_ is the server itself and not a launcher that
        // exits after forking.
        pid_ = startProgram({"prosody", "--config", config_, "-F"}, dir_ + "/prosody.out");
        if (pid_ < 0) return fail("prosody did not start");
        // An accepted connection only shows that some process listens there, which is why the log
        // is checked next. A timeout or an early exit goes on to the next attempt.
        if (!waitForPort(c2sPort_, 15, pid_) || !waitForPort(componentPort_, 5, pid_)) continue;
        const std::string c2s = "'c2s' on [127.0.0.1]:" + std::to_string(c2sPort_);
        const std::string component = "'component' on [127.0.0.1]:" + std::to_string(componentPort_);
        // The log lines may appear a little after the ports open, so they are polled for up to 5
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string started = log();
            if (started.find(c2s) != std::string::npos && started.find(component) != std::string::npos) return true;
            // Prosody has given up on a port, so waiting longer is pointless: this leaves the
            // polling loop and the next attempt starts.
            if (started.find("'c2s' on no ports") != std::string::npos ||
                started.find("'component' on no ports") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Reached after the fourth attempt; both the console output and the log go into the error,
    // since the destructor is about to delete them.
    return fail("prosody is not listening on its ports", readText(dir_ + "/prosody.out") + log());
}

std::string ProsodyServer::log() const { return readText(dir_ + "/prosody.log"); }

ProsodyServer::~ProsodyServer() {
    // The server is stopped before its folder goes, so it cannot write into it during the removal.
    // With pid_ still -1 this does nothing.
    stopProgram(pid_);
    if (!dir_.empty() && !getenv("CAMPUS_KEEP_PROSODY")) {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // would end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

}  // namespace chatserver
