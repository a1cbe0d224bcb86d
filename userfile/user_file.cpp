// The checks are made on the open descriptor, and the open itself cannot block on a pipe, so nothing can be
// swapped in between a look at the name and the reading.
#include "userfile/user_file.h"

#include "texts/service_texts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

UserFile Problem(UserFile::Problem problem, int systemError = 0) {
    UserFile file;
    file.problem = problem;
    file.systemError = systemError;
    return file;
}

#ifdef Q_OS_UNIX
// What the descriptor or the name is, when it is not a regular file.
std::optional<UserFile::Problem> NotRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return std::nullopt;
    return S_ISDIR(st.st_mode) ? UserFile::Problem::IsDirectory : UserFile::Problem::NotRegularFile;
}
#endif

// Opens the file for reading; on Unix a name that is no regular file is not even opened (opening a serial
// device raises its modem lines), and the open never waits for a pipe's writer.
UserFile Open(const QString& path, QFile& file) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (const auto problem = NotRegular(st))
            return Problem(*problem);
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Problem(UserFile::Problem::CannotOpen, errno);
    if (::fstat(fd, &st) != 0 || NotRegular(st)) {
        const auto problem = NotRegular(st).value_or(UserFile::Problem::NotRegularFile);
        ::close(fd);
        return Problem(problem);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Problem(UserFile::Problem::CannotOpen);
    }
    return {};
#else
    const QFileInfo info(path);
    if (info.isDir())
        return Problem(UserFile::Problem::IsDirectory);
    if (info.exists() && !info.isFile())
        return Problem(UserFile::Problem::NotRegularFile);
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem(UserFile::Problem::CannotOpen);
    return {};
#endif
}

// Why an open failed: the system's error number when there is one, else what the file's state shows.
QString OpenReason(const QString& path, int error) {
    if (error != 0)
        return Texts::SystemError(error);
    const QFileInfo info(path);
    if (!info.exists())
        return Texts::FileNotFound();
    if (!info.isReadable())
        return Texts::FileNoPermission();
    return Texts::FileOpenFailed();
}

} // namespace

UserFile ReadUserFile(const QString& path, qint64 limit) {
    QFile file;
    UserFile result = Open(path, file);
    if (!result.ok())
        return result;
    if (file.size() > limit)
        return Problem(UserFile::Problem::TooLarge);
    // One byte beyond the bound shows a file that grew since its size was read.
    errno = 0;
    result.contents = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return Problem(UserFile::Problem::CannotRead, errno);
    if (result.contents.size() > limit)
        return Problem(UserFile::Problem::TooLarge);
    return result;
}

QString UserFileProblemText(const QString& path, const UserFile& file, qint64 limit) {
    switch (file.problem) {
    case UserFile::Problem::None:
        break;
    case UserFile::Problem::IsDirectory:
        return Texts::CannotOpenFile(path, Texts::IsDirectory());
    case UserFile::Problem::NotRegularFile:
        return Texts::CannotOpenFile(path, Texts::NotRegularFile());
    case UserFile::Problem::CannotOpen:
        return Texts::CannotOpenFile(path, OpenReason(path, file.systemError));
    case UserFile::Problem::CannotRead:
        return Texts::CannotReadFile(path, file.systemError != 0 ? Texts::SystemError(file.systemError)
                                                                 : Texts::FileReadFailed());
    case UserFile::Problem::TooLarge:
        return Texts::CannotOpenFile(path, Texts::FileLargerThan(limit));
    }
    return {};
}
