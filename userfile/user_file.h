// Reading a file the user named (a firmware image, an upload, a workshop plan, a profile, a trace): a
// regular file only, never more of it than the caller's bound, and never a wait, so a pipe, a device or a
// huge file is refused with its reason instead of hanging or exhausting the program.
#pragma once

#include <QByteArray>
#include <QString>

struct UserFile {
    enum class Problem {
        None,
        IsDirectory,
        NotRegularFile, // a pipe, a device, a socket
        CannotOpen,
        CannotRead,
        TooLarge, // more than the bound: not read
    };
    Problem problem = Problem::None;
    int systemError = 0; // errno of CannotOpen and CannotRead, when the system gave one
    QByteArray contents;

    bool ok() const { return problem == Problem::None; }
};

// The whole file when it is a regular file of at most `limit` bytes; otherwise the problem, with nothing
// read.
UserFile ReadUserFile(const QString& path, qint64 limit);

// The problem as one line in the program's words, naming the file and the system's reason ("Не удается
// открыть файл ..."). What "too large" means depends on what the file is for, so TooLarge says only the
// bound.
QString UserFileProblemText(const QString& path, const UserFile& file, qint64 limit);
