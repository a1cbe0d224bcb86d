// A chosen file that cannot be read is refused with the system's reason in the program's own words, never
// in the system's English.
#include "engine/chosen_file.h"
#include "texts/service_texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstChosenFile : public QObject {
    Q_OBJECT
private slots:
    void reasonInTheProgramsWords_data() {
        QTest::addColumn<QString>("relative"); // in the test's folder, which holds "file" and "folder"
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such file") << "missing.mts" << Texts::FileNotFound();
        QTest::newRow("a folder") << "folder" << Texts::IsDirectory();
        QTest::newRow("a file standing for a folder") << "file/inner.mts" << Texts::FileNotDirectoryInPath();
        QTest::newRow("a name longer than the system takes")
            << QString(300, 'n') + QStringLiteral(".mts") << Texts::FileNameTooLong();
    }
    void reasonInTheProgramsWords() {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile file(dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(relative);
        try {
            ReadChosenFile(path, 65535);
            QFAIL("the file was read");
        } catch (const ChosenFileError& e) {
            QCOMPARE(QString::fromStdString(e.what()), Texts::CannotOpenFile(path, reason));
        }
    }
};

QTEST_GUILESS_MAIN(TstChosenFile)
#include "tst_chosen_file.moc"
