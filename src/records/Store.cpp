#include "records/Store.h"

#include "records/QuilletError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList ReadStoreLines(QIODevice& device)
{
    QByteArray bytes = device.readAll();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    bytes.clear();

    QStringList lines;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString(data + start, n - start));
    return lines;
}

bool WriteStoreLines(QIODevice& device, const QStringList& lines)
{
    // Written in chunks: one write per line is slow, one buffer of the whole store is large.
    constexpr qsizetype chunkSize = 1 << 20;
    QByteArray chunk;
    chunk.reserve(chunkSize + 4096);
    for (const QString& line : lines) {
        chunk += line.toUtf8();
        chunk += "\r\n";
        if (chunk.size() >= chunkSize) {
            if (device.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return chunk.isEmpty() || device.write(chunk) == chunk.size();
}

bool LoadStore(const QString& path, QStringList& list)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    list = ReadStoreLines(file);
    return true;
}

void SaveStore(const QString& path, const QStringList& list)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && WriteStoreLines(file, list);
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written)
        throw QuilletError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
