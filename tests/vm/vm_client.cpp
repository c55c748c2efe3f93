// The program side of the VM test: runs the project's keyboard upload against
// whatever the uhid peer presents, and checks what the peer recorded.
//
//   quillo_vm_client upload std|fn [--as-nobody] [--vanish-peer PID]
//       prints "outcome=<name>[ errno=<first write error>]"; --as-nobody drops root before the device is
//       touched; --vanish-peer makes the peer drop its devices right after the
//       keyboard was opened for writing and before the first report.
//   quillo_vm_client first-serial
//       prints the serial number of the first listed keyboard interface
//   quillo_vm_client check-record std|fn RECORD DEVICE
//       exit 0 when RECORD holds exactly the table's three chunks on DEVICE

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/vm/record_check.h"
#include "tests/vm/vm_device_calls.h"

namespace {

constexpr uid_t NobodyId = 65534;  // Debian's "nobody" and "nogroup"
constexpr auto VanishTimeout = std::chrono::seconds(5);

int Usage() {
    std::fprintf(stderr,
                 "usage: quillo_vm_client upload std|fn [--as-nobody] [--vanish-peer PID]\n"
                 "       quillo_vm_client first-serial\n"
                 "       quillo_vm_client check-record std|fn RECORD DEVICE\n");
    return 2;
}

const KeyCodeTable* TableNamed(const std::string& name) {
    if (name == "std") return &FactoryStdTable;
    if (name == "fn") return &FactoryFnTable;
    return nullptr;
}

bool DropRoot() {
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
           getuid() == NobodyId && geteuid() == NobodyId;
}

// Tells the peer to drop its devices and waits until the opened node is gone,
// so the writes that follow meet a vanished keyboard.
void VanishNow(pid_t peer, const std::string& path) {
    kill(peer, SIGUSR1);
    const auto give_up = std::chrono::steady_clock::now() + VanishTimeout;
    struct stat info {};
    while (stat(path.c_str(), &info) == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "vanish: %s %s\n", path.c_str(),
                 stat(path.c_str(), &info) == 0 ? "still there" : "gone");
}

int Upload(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const KeyCodeTable* table = TableNamed(args[0]);
    if (table == nullptr) return Usage();
    bool as_nobody = false;
    pid_t vanish_peer = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--as-nobody")
            as_nobody = true;
        else if (args[i] == "--vanish-peer" && i + 1 < args.size())
            vanish_peer = std::stoi(args[++i]);
        else
            return Usage();
    }
    if (as_nobody && !DropRoot()) {
        std::perror("quillo_vm_client: dropping root");
        return 1;
    }
    AfterWriteOpen hook;
    if (vanish_peer > 0) hook = [vanish_peer](const std::string& path) { VanishNow(vanish_peer, path); };
    std::printf("outcome=%s\n", UploadTable(*table, hook).c_str());
    return 0;
}

int CheckRecord(const std::vector<std::string>& args) {
    if (args.size() != 3 || TableNamed(args[0]) == nullptr) return Usage();
    std::vector<RecordedReport> reports;
    std::string error;
    if (!ReadRecord(args[1], reports, error)) {
        std::printf("record: %s\n", error.c_str());
        return 1;
    }
    const std::string problem = CheckTableArrived(reports, *TableNamed(args[0]), std::stoi(args[2]));
    std::printf("record: %s\n", problem.empty() ? "three chunks, in order, exact, paced" : problem.c_str());
    return problem.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "upload") return Upload(args);
        if (command == "check-record") return CheckRecord(args);
        if (command == "first-serial" && args.empty()) {
            std::printf("%s\n", FirstListedSerial().c_str());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillo_vm_client: %s\n", e.what());
        return 1;
    }
    return Usage();
}
