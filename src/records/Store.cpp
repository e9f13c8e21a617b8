#include "records/Store.h"

#include "records/QuilletError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Splits UTF-8 text into lines. CR and LF are single bytes in UTF-8, so the bytes are split
// first and each line decoded on its own, without a decoded copy of the whole store. A NUL,
// which no store holds unless it is damaged, ends its own line: the lines after it are read.
QStringList splitLines(const char* data, qsizetype size)
{
    const char* const end = data + size;
    QStringList lines;
    const char* start = data;
    const char* cut = nullptr; // the first NUL of the current line
    for (const char* p = data; p < end; ++p) {
        if (*p == '\0' && !cut)
            cut = p;
        if (*p != '\r' && *p != '\n')
            continue;
        lines.append(QString::fromUtf8(start, (cut ? cut : p) - start));
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        start = p + 1;
        cut = nullptr;
    }
    if (start < end)
        lines.append(QString::fromUtf8(start, (cut ? cut : end) - start));
    return lines;
}

} // namespace

QStringList ReadStoreLines(QIODevice& device)
{
    if (auto* file = qobject_cast<QFile*>(&device); file && file->size() > 0) {
        if (uchar* mapped = file->map(0, file->size())) {
            const QStringList lines = splitLines(reinterpret_cast<const char*>(mapped), file->size());
            file->unmap(mapped);
            return lines;
        }
    }
    const QByteArray bytes = device.readAll();
    return splitLines(bytes.constData(), bytes.size());
}

bool WriteStoreLines(QIODevice& device, const QStringList& lines)
{
    // Encoded into one reused buffer and written in chunks: one write per line is slow, and
    // an encoded copy of the whole store is large.
    constexpr qsizetype chunkSize = 1 << 20;
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    qsizetype used = 0;
    auto flush = [&] {
        const bool ok = used == 0 || device.write(chunk.constData(), used) == used;
        used = 0;
        return ok;
    };
    for (const QString& line : lines) {
        const qsizetype need = utf8.requiredSpace(line.size()) + 2;
        if (used + need > chunk.size()) {
            if (!flush())
                return false;
            if (need > chunk.size())
                chunk.resize(need);
        }
        char* end = utf8.appendToBuffer(chunk.data() + used, line);
        end[0] = '\r';
        end[1] = '\n';
        used = end + 2 - chunk.constData();
    }
    return flush();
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
    // Stores hold mail and addresses: a new one is the user's alone, as mailboxes are; an
    // existing one keeps its mode (QSaveFile carries it over).
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly)
                   && (!isNew || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                   && WriteStoreLines(file, list);
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written)
        throw QuilletError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void SaveStores(const QList<QPair<QString, QStringList>>& stores)
{
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const auto& [path, lines] : stores) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || !WriteStoreLines(*file, lines)) {
            const QString reason = file->errorString();
            for (auto& written : files)
                written->cancelWriting();
            file->cancelWriting();
            throw QuilletError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
        }
        files.push_back(std::move(file));
    }
    // What each file held before, to put back should a later replacement fail.
    QList<std::optional<QByteArray>> before;
    for (const auto& [path, lines] : stores) {
        QFile old(path);
        before.append(old.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(old.readAll()) : std::nullopt);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i]->commit())
            continue;
        const QString reason = files[i]->errorString();
        for (size_t j = i + 1; j < files.size(); ++j)
            files[j]->cancelWriting();
        for (size_t j = 0; j < i; ++j) {
            const QString& path = stores[qsizetype(j)].first;
            if (!before[qsizetype(j)]) {
                QFile::remove(path);
                continue;
            }
            QSaveFile back(path);
            if (back.open(QIODevice::WriteOnly))
                back.write(*before[qsizetype(j)]);
            back.commit();
        }
        throw QuilletError(QStringLiteral("Cannot write %1: %2").arg(stores[qsizetype(i)].first, reason));
    }
}
