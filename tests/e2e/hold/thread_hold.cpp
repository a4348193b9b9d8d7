// Holds back the threads of a running process one at a time, the way a busy machine may leave a
// thread unscheduled: each thread is stopped (ptrace, which stops that one thread and no other),
// kept stopped for a while and let go again, in rounds.
//   thread_hold PID HOLD_MS GAP_MS ROUNDS
// Prints one line per hold: round, thread id and thread name. Exit code 0 when every thread that
// existed was held in every round (threads that ended before their turn are passed over), 1 when
// the process ended or a thread could not be held.
#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<pid_t> Threads(pid_t pid) {
    std::vector<pid_t> threads;
    std::string path = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return threads;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            threads.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    closedir(dir);
    std::sort(threads.begin(), threads.end());
    return threads;
}

std::string ThreadName(pid_t pid, pid_t tid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

enum class Held { Yes, Gone, Failed };

// Stops thread tid alone, keeps it stopped for ms milliseconds, and lets it run on.
Held Hold(pid_t tid, int ms) {
    if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
        return errno == ESRCH ? Held::Gone : Held::Failed;
    if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) return Held::Failed;
    int status = 0;
    if (waitpid(tid, &status, __WALL) != tid || !WIFSTOPPED(status)) return Held::Failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return ptrace(PTRACE_DETACH, tid, nullptr, nullptr) == 0 ? Held::Yes : Held::Failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PID HOLD_MS GAP_MS ROUNDS\n", argv[0]);
        return 2;
    }
    pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    int holdMs = std::atoi(argv[2]);
    int gapMs = std::atoi(argv[3]);
    int rounds = std::atoi(argv[4]);
    for (int round = 1; round <= rounds; ++round) {
        std::vector<pid_t> threads = Threads(pid);
        if (threads.empty()) {
            std::printf("the process %d has ended\n", pid);
            return 1;
        }
        for (pid_t tid : threads) {
            std::string name = ThreadName(pid, tid);
            Held held = Hold(tid, holdMs);
            if (held == Held::Failed) {
                std::printf("round %d: thread %d (%s) could not be held\n", round, tid,
                            name.c_str());
                return 1;
            }
            std::printf("round %d: %s thread %d (%s)\n", round,
                        held == Held::Yes ? "held" : "gone:", tid, name.c_str());
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
    }
    return 0;
}
