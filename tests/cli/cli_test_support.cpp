/*
 * Gives the command-line tests two ways to run a command. RunQuillo calls RunCommandRequest in
 * this process, with simulated keyboards and string streams in place of real ones; the other two
 * runners start the built program as a child and wait for it, through QProcess or through fork and
 * execv. A child ended by a signal comes back marked Crashed.
 */
#include "cli_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>

#include <csignal>

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <memory>
#include <sstream>

#include "cli/command_line.h"
#include "support/exit_code.h"

// A last line end adds no empty line: "a" and "a\n" both give one line, while "a\n\nb" gives
// three.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CommandRun RunQuillo(const QStringList& args, const std::function<void(SimulatedKeyboard&)>& setup) {
    CommandPlatforms platforms{
        [] {
            // Unplugged, so that a command run without --simulate cannot reach a keyboard on the
            // test machine.
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
            keyboard->Unplug();
            return std::unique_ptr<HidPlatform>(std::move(keyboard));
        },
        [setup] {
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
            // Faults are set before the command sees the keyboard. Calling an empty std::function
            // would throw, hence the check.
            if (setup) setup(*keyboard);
            return keyboard;
        },
        // Pictures need the window's renderer; the built program's tests draw them.
        nullptr,
    };
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    std::vector<std::string> arguments;
    for (const QString& arg : args) arguments.push_back(arg.toStdString());
    run.Exit = RunCommandRequest(ClassifyArguments(arguments), platforms, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment, Stream out, Stream err) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            variables.remove(QString::fromStdString(name));
        } else {
            variables.insert(QString::fromStdString(name), QString::fromStdString(value));
        }
    }
    QProcess process;
    process.setProcessEnvironment(variables);
    // /dev/full refuses each write with ENOSPC, as a full disk would.
    if (out == Stream::Full) process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (err == Stream::Full) process.setStandardErrorFile(QStringLiteral("/dev/full"));
    // Closed in the child just before exec, as a shell's >&- does.
    process.setChildProcessModifier([out, err] {
        if (out == Stream::Gone || err == Stream::Gone) {
            // An ignored SIGPIPE stays ignored across exec, so the default action is put back;
            // with it, a write into the pipe ends the program.
            signal(SIGPIPE, SIG_DFL);
            int ends[2];
            if (pipe(ends) == 0) {
                if (out == Stream::Gone) dup2(ends[1], STDOUT_FILENO);
                if (err == Stream::Gone) dup2(ends[1], STDERR_FILENO);
                // With the one read end closed, the copies dup2 made are write ends without a
                // reader.
                close(ends[0]);
                close(ends[1]);
            }
        }
        if (out == Stream::Closed) close(STDOUT_FILENO);
        if (err == Stream::Closed) close(STDERR_FILENO);
    });
    QStringList arguments;
    for (const std::string& arg : args) arguments.append(QString::fromStdString(arg));
    process.start(QStringLiteral(QUILLO_BINARY), arguments);
    ProgramRun run;
    // After 60 seconds the child is killed and waited for, and Exit keeps its -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.Crashed = true;
        return run;
    }
    run.Crashed = process.exitStatus() != QProcess::NormalExit;
    run.Exit = process.exitCode();
    if (out == Stream::Captured) run.Out = process.readAllStandardOutput().toStdString();
    if (err == Stream::Captured) run.Err = process.readAllStandardError().toStdString();
    return run;
}

ProgramRun RunProgramWithBytes(const std::vector<std::string>& args, std::optional<uid_t> user) {
    ScratchFolder folder;
    const std::string out = folder.File("out");
    const std::string err = folder.File("err");
    std::vector<std::string> words{QUILLO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here until execv; the null pointer
    // ends the list.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ProgramRun run;
    // The other user writes its streams into the test's folder.
    if (user && chmod(folder.Path().c_str(), 0777) != 0) {
        run.Crashed = true;
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int in_fd = open("/dev/null", O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // _exit, unlike exit, skips the atexit handlers and stdio buffers that fork copied from
        // the test. 126 says that the setup failed and 127 that execv did; both arrive as an
        // ordinary Exit.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
        dup2(in_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        // Groups go first: once setuid has given up root, the process may no longer change them.
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(126);
        execv(QUILLO_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        run.Crashed = true;
        return run;
    }
    run.Exit = WEXITSTATUS(status);
    // Read after waitpid, when the child can write no more.
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
}
