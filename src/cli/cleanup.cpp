// The temporary file of the conversion under way, removed when the user
// interrupts vemo-cli (Ctrl-C) or it is told to stop (SIGTERM, SIGHUP):
// otherwise a cut-off "OUTPUT.part…" of hundreds of megabytes stays behind.
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "command.h"

namespace vemo::cli {
namespace {

// Read by the handler: a plain buffer and a flag, nothing that allocates.
char g_tempPath[PATH_MAX];
volatile sig_atomic_t g_haveTemp = 0;

extern "C" void RemoveTempAndStop(int sig) {
    if (g_haveTemp) unlink(g_tempPath);
    std::signal(sig, SIG_DFL);
    raise(sig);  // ends the process as the signal would have
}

}  // namespace

void RemoveOnSignal(const std::string& path) {
    static bool installed = false;
    if (!installed) {
        struct sigaction sa {};
        sa.sa_handler = RemoveTempAndStop;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            sigaction(sig, nullptr, &old);
            if (old.sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);  // nohup stays nohup
        }
        installed = true;
    }
    g_haveTemp = 0;
    if (path.empty() || path.size() >= sizeof g_tempPath) return;
    std::memcpy(g_tempPath, path.c_str(), path.size() + 1);
    g_haveTemp = 1;
}

}  // namespace vemo::cli
