// Files the user names are read only when they are regular files within the caller's bound; anything else
// is refused at once, with the reason in the program's words, and never waited on.
#include "texts/service_texts.h"
#include "userfile/user_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

// Runs the bounded reader on one path per row and checks what it returns: the contents when the
// file may be read, otherwise a problem code and the line of text built from it. The rows name
// their paths with a placeholder, and the test builds the files in a fresh temporary folder for
// each row before putting the folder's path in.
Q_DECLARE_METATYPE(UserFile::Problem)

class TstUserFile : public QObject {
    Q_OBJECT
private slots:
    void readOrRefuse_data() {
        QTest::addColumn<QString>("path"); // %DIR% holds "ten" (10 bytes), "folder" and "pipe"
        QTest::addColumn<UserFile::Problem>("problem");
        QTest::addColumn<QString>("reason"); // in the refusal's line
        using P = UserFile::Problem;
        QTest::newRow("regular file at the bound") << "%DIR%/ten" << P::None << "";
        QTest::newRow("a folder") << "%DIR%/folder" << P::IsDirectory << Texts::IsDirectory();
        QTest::newRow("a named pipe nobody writes to")
            << "%DIR%/pipe" << P::NotRegularFile << Texts::NotRegularFile();
        // This path has no placeholder, so the replacement leaves it as it is. Reading it to the
        // end would never finish.
        QTest::newRow("an endless device") << "/dev/zero" << P::NotRegularFile << Texts::NotRegularFile();
        QTest::newRow("no such file") << "%DIR%/missing" << P::CannotOpen << Texts::FileNotFound();
        QTest::newRow("one byte over the bound")
            << "%DIR%/eleven" << P::TooLarge << Texts::FileLargerThan(10);
    }
    void readOrRefuse() {
        QFETCH(QString, path);
        QFETCH(UserFile::Problem, problem);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Ten and eleven bytes sit on either side of the bound of 10 passed below, so a bound that
        // is off by one fails a row.
        for (const auto& [name, size] : {std::pair{"ten", 10}, std::pair{"eleven", 11}}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, 'x'));
        }
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // A plain blocking open of a pipe without a writer waits for one, so a reader that opened
        // it that way would hang here.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600) == 0);
        path.replace("%DIR%", dir.path());

        const UserFile file = ReadUserFile(path, 10);
        QCOMPARE(file.problem, problem);
        if (problem == UserFile::Problem::None) {
            QCOMPARE(file.contents, QByteArray(10, 'x'));
            return;
        }
        QVERIFY(file.contents.isEmpty());
        const QString line = UserFileProblemText(path, file, 10);
        QVERIFY2(line.contains(QLatin1Char('"') + path + QLatin1Char('"')) && line.endsWith(reason),
                 qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TstUserFile)
#include "tst_user_file.moc"
