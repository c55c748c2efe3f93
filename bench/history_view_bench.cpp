// Keyboard > History... on a full history (200 entries), against opening the
// window, offscreen in one process: the window made, shown and painted once;
// then the history read, the dialog made and painted with the picture of its
// newest entry. The first opening loads the picture module; later ones show
// what a user pays each time. Prints the median and the spread of each.
//   bench_history_view [rounds]
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/simulated_keyboard.h"
#include "history_folder.h"
#include "session/prompter.h"
#include "ui/history_dialog.h"
#include "ui/main_window.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

QAction* HistoryAction(MainWindow& window) {
    for (QAction* menu : window.findChild<QMenuBar*>()->actions()) {
        if (menu->menu() == nullptr) continue;
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("&History...")) return item;
        }
    }
    return nullptr;
}

void Print(const char* name, const std::vector<double>& ms) {
    std::printf("%-44s %7.2f ms [%6.2f-%6.2f]\n", name, Percentile(ms, 0.5), Percentile(ms, 0.1),
                Percentile(ms, 0.9));
}

// Boxes are not part of the figure.
struct SilentPrompter : Prompter {
    void ShowMessage(std::string_view, PromptIcon) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const LastWrittenKey keyboard{0x0C45, 0x7908, false, std::string(SimulatedKeyboard::KeyboardPlace), true};
    const BenchHistoryFolder folder(keyboard, MaxHistoryEntries);
    setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform's notes are not figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    SilentPrompter silent;
    std::vector<double> window_ms;
    std::vector<double> first_history_ms;
    std::vector<double> history_ms;
    for (int round = 0; round < rounds; ++round) {
        SimulatedKeyboard simulated(false);
        auto start = std::chrono::steady_clock::now();
        MainWindow window(simulated, &silent);
        window.show();
        (void)window.grab();
        window_ms.push_back(Since(start));

        QAction* history = HistoryAction(window);
        if (history == nullptr) {
            std::fprintf(stderr, "bench_history_view: the window has no History... item\n");
            return 1;
        }
        start = std::chrono::steady_clock::now();
        history->trigger();
        auto* dialog = window.findChild<HistoryDialog*>();
        if (dialog == nullptr || dialog->Entries()->topLevelItemCount() != static_cast<int>(MaxHistoryEntries)) {
            std::fprintf(stderr, "bench_history_view: the history did not open with %zu entries\n",
                         MaxHistoryEntries);
            return 1;
        }
        (void)dialog->grab();
        (round == 0 ? first_history_ms : history_ms).push_back(Since(start));
        delete dialog;
    }
    std::printf("%d rounds, offscreen, %zu entries, median [10th-90th percentile]\n", rounds, MaxHistoryEntries);
    Print("window made, shown and painted", window_ms);
    Print("History... opened and painted, first time", first_history_ms);
    if (!history_ms.empty()) Print("History... opened and painted, again", history_ms);
    return 0;
}
