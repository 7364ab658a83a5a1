#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A program run as a child process: its exit code, what it wrote, and its own peak memory and
// processor time (wait4 reports them for that one child).
struct ChildRun
{
    int code = -1;
    qint64 peakKb = 0;
    double cpuSeconds = 0;
    QString out;
    QString err;
};

// Runs program with args; stdout and stderr go through files beside outPrefix. With asUser set,
// a test running as root runs the program as the unprivileged user "nobody" (through setpriv),
// for whom a file without write permission really is read-only.
inline ChildRun runChild(const QString& program, const QStringList& args, const QString& outPrefix, bool asUser = false)
{
    QList<QByteArray> owned;
    if (asUser && geteuid() == 0) {
        owned << "/usr/bin/setpriv"
              << "--reuid=65534"
              << "--regid=65534"
              << "--clear-groups";
    }
    owned.append(QFile::encodeName(program));
    for (const QString& a : args) {
        owned.append(a.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& a : owned) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(outPrefix + QStringLiteral(".out"));
    const QByteArray errPath = QFile::encodeName(outPrefix + QStringLiteral(".err"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss; // kilobytes on Linux
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    for (auto [path, text] : {std::pair{outPath, &run.out}, std::pair{errPath, &run.err}}) {
        QFile f(QFile::decodeName(path));
        if (f.open(QIODevice::ReadOnly)) {
            *text = QString::fromUtf8(f.readAll());
        }
        f.remove();
    }
    return run;
}
