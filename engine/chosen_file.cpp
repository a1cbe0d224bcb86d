// Bounded reading of chosen files, with the error texts of the application's error box.
#include "engine/chosen_file.h"

#include "texts/user_texts.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

[[noreturn]] void Fail(const QString& text) {
    throw ChosenFileError(text);
}

bool IsRegularFile(const QString& path, int handle) {
#ifdef Q_OS_UNIX
    // Asked of the open descriptor too, so nothing can be swapped in between the look and the open.
    struct stat st {};
    const int rc = handle >= 0 ? ::fstat(handle, &st) : ::stat(QFile::encodeName(path).constData(), &st);
    return rc == 0 && S_ISREG(st.st_mode);
#else
    Q_UNUSED(handle);
    return QFileInfo(path).isFile();
#endif
}

} // namespace

ChosenFile ReadChosenFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (info.isDir())
        Fail(Texts::CannotOpenFile(path, Texts::IsDirectory()));
    // A pipe would block the open until someone writes to it, and a device never ends.
    if (info.exists() && !IsRegularFile(path, -1))
        Fail(Texts::CannotOpenFile(path, Texts::NotRegularFile()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(Texts::CannotOpenFile(path, file.errorString()));
    if (!IsRegularFile(path, file.handle()))
        Fail(Texts::CannotOpenFile(path, Texts::NotRegularFile()));

    ChosenFile chosen;
    if (file.size() > limit) {
        chosen.tooLarge = true;
        return chosen;
    }
    // One byte beyond the limit shows a file that grew since its size was read.
    chosen.contents = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        Fail(Texts::CannotReadFile(path, file.errorString()));
    if (chosen.contents.size() > limit) {
        chosen.contents.clear();
        chosen.tooLarge = true;
    }
    return chosen;
}
