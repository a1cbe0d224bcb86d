// Bounded reading of chosen files, with the error texts of the application's error box. The system's
// reason for a failure is given in the program's own words, never in the system's English.
#include "engine/chosen_file.h"

#include "texts/user_texts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Why an open failed: the system's error number when there is one, else what the file's state shows.
QString OpenFailure(const QString& path, int error) {
    if (error != 0)
        return Texts::SystemError(error);
    const QFileInfo info(path);
    if (!info.exists())
        return Texts::FileNotFound();
    if (!info.isReadable())
        return Texts::FileNoPermission();
    return Texts::FileOpenFailed();
}

// Opens the file for reading; the system's error number is kept where the system gives one.
bool OpenForReading(QFile& file, const QString& path, int* error) {
    *error = 0;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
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
    QFile file;
    int error = 0;
    if (!OpenForReading(file, path, &error))
        Fail(Texts::CannotOpenFile(path, OpenFailure(path, error)));
    if (!IsRegularFile(path, file.handle()))
        Fail(Texts::CannotOpenFile(path, Texts::NotRegularFile()));

    ChosenFile chosen;
    if (file.size() > limit) {
        chosen.tooLarge = true;
        return chosen;
    }
    // One byte beyond the limit shows a file that grew since its size was read.
    errno = 0;
    chosen.contents = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        const int readError = errno;
        Fail(Texts::CannotReadFile(path,
                                   readError != 0 ? Texts::SystemError(readError) : Texts::FileReadFailed()));
    }
    if (chosen.contents.size() > limit) {
        chosen.contents.clear();
        chosen.tooLarge = true;
    }
    return chosen;
}
