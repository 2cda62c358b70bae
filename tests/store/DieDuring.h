#pragma once
// Runs a store operation in a forked child that is killed (SIGKILL) the moment a statement
// starting with the given text begins, the way a crash or a power cut would stop it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "store/DBManager.h"

namespace store_test {

inline const char*& killPrefix() {
    static const char* prefix = nullptr;
    return prefix;
}

inline void dieDuring(const std::string& path, const char* statementPrefix, const std::function<void(DBManager&)>& op) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            DBManager store(path);  // the launch itself runs normally
            killPrefix() = statementPrefix;
            store.inDatabase([](SqliteConnection& db) {
                sqlite3_trace_v2(
                    db.handle(), SQLITE_TRACE_STMT,
                    [](unsigned, void*, void*, void* sql) -> int {
                        const char* text = static_cast<const char*>(sql);
                        if (std::strncmp(text, killPrefix(), std::strlen(killPrefix())) == 0) ::raise(SIGKILL);
                        return 0;
                    },
                    nullptr);
            });
            op(store);
        }
        ::_exit(0);  // the operation never reached the statement
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished without reaching " << statementPrefix;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

}  // namespace store_test
