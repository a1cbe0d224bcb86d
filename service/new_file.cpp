// QIODevice::NewOnly is O_EXCL (CREATE_NEW on Windows): the name is taken or not in one step, also by
// another process or another PC on a share, so no "is it free?" check can race with another writer.
#include "service/new_file.h"

#include "texts/service_texts.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {

// Many writers at once take names one after another; past this many the folder is not ours to fill.
constexpr int MaxAttempts = 10000;

// What was written reaches the disk before the caller reports it kept (a backup is the last word before a
// panel is changed).
bool Sync(QFile& file) {
    if (!file.flush())
        return false;
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

std::optional<QString> WriteNewFile(const std::function<QString(int attempt)>& nameFor,
                                    const QByteArray& bytes, QString* error) {
    QString path;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const QString name = nameFor(attempt);
        if (name.isEmpty())
            break;
        path = name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFile::exists(path))
                continue; // another writer has it: the next name
            *error = Texts::FileNotWrittenBecause(path, file.errorString());
            return std::nullopt;
        }
        if (file.write(bytes) != bytes.size() || !Sync(file)) {
            *error = Texts::FileNotWrittenBecause(path, file.errorString());
            file.close();
            file.remove();
            return std::nullopt;
        }
        file.close();
        return path;
    }
    *error = Texts::FileNotWrittenBecause(path, Texts::NoFreeFileName());
    return std::nullopt;
}
