#pragma once
// Timing helpers shared by the benchmark programs that compare a step with a system tool.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

inline double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Wall time of a tool run to its end, its output thrown away (e.g. `cat` of the same bytes).
inline double timeTool(const QString& program, const QStringList& args, const QString& folder = {})
{
    QElapsedTimer t;
    t.start();
    QProcess tool;
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, args);
    tool.waitForFinished(-1);
    return seconds(t);
}
