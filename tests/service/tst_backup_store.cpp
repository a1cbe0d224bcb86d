// The backup store: where it lives, one folder per panel whatever its identifier, files written whole and
// the newest 20 kept, a clear reason when nothing could be written; and the switch that turns automatic
// backups off, kept in the same store as the chosen port.
#include "port/port_setting.h"
#include "service/backup_setting.h"
#include "service/backup_store.h"
#include "texts/user_texts.h"

#include "profile_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

PanelProfile ReadAt(const QDateTime& at) {
    PanelProfile p = SamplePanel();
    p.readAt = at;
    return p;
}

QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

class TstBackupStore : public QObject {
    Q_OBJECT
private slots:
    void livesUnderTheUsersDataFolder();
    void oneFolderPerIdentifier_data();
    void oneFolderPerIdentifier();
    void keepsTheNewestTwenty();
    void sameTimeTwiceKeepsBoth();
    void saysWhyNothingWasWritten();
    void automaticBackupsSwitch();
};

void TstBackupStore::livesUnderTheUsersDataFolder() {
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        savedData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral("data/ostrand/backups")));
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral(".local/share/ostrand/backups")));
}

void TstBackupStore::oneFolderPerIdentifier_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "PANEL-7"
                           << "PANEL-7";
    QTest::newRow("Cyrillic") << "Пульт 12"
                              << "Пульт 12";
    QTest::newRow("slash") << "A/B"
                           << "A%2FB";
    QTest::newRow("backslash") << "A\\B"
                               << "A%5CB";
    QTest::newRow("parent") << ".."
                            << "%2E%2E";
    QTest::newRow("self") << "."
                          << "%2E";
    QTest::newRow("dots inside stay") << "a..b"
                                      << "a..b";
    QTest::newRow("control characters") << QStringLiteral("A\tB\nC") << "A%09B%0AC";
    QTest::newRow("percent, so no two identifiers share a folder") << "A%2FB"
                                                                   << "A%252FB";
    QTest::newRow("characters Windows refuses") << "a:b*c?"
                                                << "a%3Ab%2Ac%3F";
    QTest::newRow("empty") << ""
                           << "%none";
    QTest::newRow("blank") << "   "
                           << "%none";
}

void TstBackupStore::oneFolderPerIdentifier() {
    QFETCH(QString, identifier);
    QFETCH(QString, folder);
    QCOMPARE(BackupStore::FolderName(identifier), folder);
    // And it is one real folder inside the store.
    QTemporaryDir root;
    PanelProfile p = SamplePanel();
    p.constants.Identifier = identifier;
    QString error;
    const std::optional<QString> path = BackupStore(root.path()).Save(p, &error);
    QVERIFY2(path, qPrintable(error));
    QCOMPARE(QFileInfo(*path).dir().absolutePath(), QDir(root.path()).absoluteFilePath(folder));
}

void TstBackupStore::keepsTheNewestTwenty() {
    QTemporaryDir root;
    const BackupStore store(root.path());
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    QVERIFY(QDir().mkpath(store.PanelFolder(QStringLiteral("PANEL-7"))));
    const QString notes = store.PanelFolder(QStringLiteral("PANEL-7")) + QStringLiteral("/notes.txt");
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Written out of order: the newest by time of reading are kept, not the last written.
    QList<int> minutes;
    for (int i = 0; i < 25; ++i)
        minutes << (i * 7) % 25;
    for (int m : minutes) {
        QString error;
        QVERIFY2(store.Save(ReadAt(t0.addSecs(60 * m)), &error), qPrintable(error));
    }
    const QStringList kept = store.Backups(QStringLiteral("PANEL-7"));
    QCOMPARE(kept.size(), BackupStore::KeepPerPanel);
    QCOMPARE(Names(kept).first(), QStringLiteral("20260101T082400.000Z.json"));
    QCOMPARE(Names(kept).last(), QStringLiteral("20260101T080500.000Z.json"));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QFile backup(kept[i]);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<PanelProfile> p = ParseProfile(backup.readAll(), &error);
        QVERIFY2(p, qPrintable(error));
        CompareProfiles(*p, ReadAt(t0.addSecs(60 * (24 - i))));
        if (QTest::currentTestFailed())
            return;
    }
    // Nothing else in the folder: no temporary files left, the user's own file untouched.
    QCOMPARE(QDir(store.PanelFolder(QStringLiteral("PANEL-7"))).entryList(QDir::Files | QDir::Hidden).size(),
             BackupStore::KeepPerPanel + 1);
    QVERIFY(QFile::exists(notes));
}

void TstBackupStore::sameTimeTwiceKeepsBoth() {
    QTemporaryDir root;
    const BackupStore store(root.path());
    PanelProfile first = SamplePanel();
    PanelProfile second = SamplePanel();
    second.constants.Correction = 7;
    QString error;
    QVERIFY(store.Save(first, &error));
    QVERIFY(store.Save(second, &error));
    const QStringList kept = store.Backups(first.identifier());
    QCOMPARE(Names(kept), (QStringList{"20261215T100000.250Z-2.json", "20261215T100000.250Z.json"}));
    QFile newest(kept.first());
    QVERIFY(newest.open(QIODevice::ReadOnly));
    QCOMPARE(ParseProfile(newest.readAll(), &error)->constants.Correction, 7);
}

void TstBackupStore::saysWhyNothingWasWritten() {
    QTemporaryDir dir;
    // A file stands where the store's folder should be.
    const QString root = dir.filePath(QStringLiteral("backups"));
    QFile blocker(root);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const BackupStore store(root);
    QString error;
    QVERIFY(!store.Save(SamplePanel(), &error));
    QCOMPARE(error, Texts::BackupNotWritten(store.PanelFolder(QStringLiteral("PANEL-7")),
                                            Texts::BackupFolderNotMade()));
}

void TstBackupStore::automaticBackupsSwitch() {
    // The same store as the port: the window's settings and the command line see one switch.
    QCOMPARE(ServiceSettingsFile(), OpenPortSettings()->fileName());
    OpenPortSettings()->setValue(PortSettingKey, QStringLiteral("COM3"));
    QVERIFY(AutomaticBackupsEnabled());
    SetAutomaticBackupsEnabled(false);
    QVERIFY(!AutomaticBackupsEnabled());
    SetAutomaticBackupsEnabled(true);
    QVERIFY(AutomaticBackupsEnabled());
    QCOMPARE(OpenPortSettings()->value(PortSettingKey).toString(), QStringLiteral("COM3"));
}

int main(int argc, char** argv) {
    // QSettings takes its folder from the environment once, at first use.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    TstBackupStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_store.moc"
