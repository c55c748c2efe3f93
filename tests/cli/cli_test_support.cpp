#include "cli_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/start_request.h"
#include "commands/exit_code.h"

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CommandRun RunQuillo(const QStringList& args, const std::function<void(SimulatedKeyboard&)>& setup) {
    CommandPlatforms platforms{
        [] {
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
            keyboard->Unplug();
            return std::unique_ptr<HidPlatform>(std::move(keyboard));
        },
        [setup] {
            auto keyboard = std::make_unique<SimulatedKeyboard>(false);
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
    if (out == Stream::Full) process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (err == Stream::Full) process.setStandardErrorFile(QStringLiteral("/dev/full"));
    // Closed in the child just before exec, as a shell's >&- does.
    process.setChildProcessModifier([out, err] {
        if (out == Stream::Closed) close(STDOUT_FILENO);
        if (err == Stream::Closed) close(STDERR_FILENO);
    });
    QStringList arguments;
    for (const std::string& arg : args) arguments.append(QString::fromStdString(arg));
    process.start(QStringLiteral(QUILLO_BINARY), arguments);
    ProgramRun run;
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
