// The backup store: where it lives, one folder per panel whatever its key, files never written over one
// another and the last 20 written kept whatever the clock says, a clear reason when nothing could be
// written; and the switch that turns automatic backups off, kept in the same store as the chosen port.
#include "port/port_setting.h"
#include "service/backup_setting.h"
#include "service/backup_store.h"
#include "texts/service_texts.h"

#include "profile_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

namespace {

// Saves sample panels into temporary folders and checks where a backup lands, how it is named and
// which older ones remain. Several tests go the same way: save, compare the returned path or the
// store's newest-first list with the expected names, then parse the files back. A name holds a
// six-digit sequence number and the reading's UTC time, and the number decides the order. The
// switch test works on the settings instead, whose folder is redirected by main before the
// application object exists.
PanelProfile ReadAt(const QDateTime& at) {
    PanelProfile p = SamplePanel();
    p.readAt = at;
    return p;
}

// Drops the folders, which differ with each temporary root, but keeps the order of the paths, so
// callers can check newest-first order as well as the names.
QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

// Each test that saves makes its own temporary root, so no backup carries over from one test to
// the next.
class TstBackupStore : public QObject {
    Q_OBJECT
private slots:
    void livesUnderTheUsersDataFolder();
    void oneFolderPerIdentifier_data();
    void oneFolderPerIdentifier();
    void keepsTheLastTwentyWritten();
    void sameTimeTwiceKeepsBoth();
    void rotation_data();
    void rotation();
    void writersAtOnceKeepEverything();
    void filedByPanelKeyWithContents();
    void saysWhyNothingWasWritten();
    void automaticBackupsSwitch();
};

// Walks through the sources of the root one by one: the data folder from the environment, the home
// folder, the program's own variable, then the chosen folder. The chosen folder loses to the
// program's variable and wins over the home default, and clearing it brings that default back.
void TstBackupStore::livesUnderTheUsersDataFolder() {
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // A failed check returns from the function at once, so the variables are put back by a guard
    // rather than by lines at the end. A null saved value means the variable was not set, and it
    // is then removed, since an empty variable is not the same as a missing one.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        savedData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData);
        qunsetenv("OSTRAND_DATA_DIR");
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral("data/ostrand/backups")));
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral(".local/share/ostrand/backups")));
    // A team's share, for both front ends.
    qputenv("OSTRAND_DATA_DIR", QFile::encodeName(home.filePath(QStringLiteral("share/ostrand"))));
    // This variable names the program's folder itself, so only "backups" is added to it; under the
    // general data folder "ostrand/backups" is added.
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral("share/ostrand/backups")));
    // The window's setting, which the command line follows too; the environment still comes first.
    SetChosenDataFolder(home.filePath(QStringLiteral("team")));
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral("share/ostrand/backups")));
    qunsetenv("OSTRAND_DATA_DIR");
    QCOMPARE(BackupStore::DefaultRoot(), home.filePath(QStringLiteral("team/backups")));
    SetChosenDataFolder(QString());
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
    // Left as it is, this name would lead out of the store to its parent folder. Dots are escaped
    // only when they make up the whole name, as the row with dots inside shows.
    QTest::newRow("parent") << ".."
                            << "%2E%2E";
    QTest::newRow("self") << "."
                          << "%2E";
    QTest::newRow("dots inside stay") << "a..b"
                                      << "a..b";
    QTest::newRow("control characters") << QStringLiteral("A\tB\nC") << "A%09B%0AC";
    // The slash row turns A/B into A%2FB. An identifier that already reads A%2FB must go
    // elsewhere, so its percent sign becomes %25 and the folder is A%252FB.
    QTest::newRow("percent, so no two identifiers share a folder") << "A%2FB"
                                                                   << "A%252FB";
    QTest::newRow("characters Windows refuses") << "a:b*c?"
                                                << "a%3Ab%2Ac%3F";
    // No identifier can claim this folder by its text: a percent sign in an identifier is escaped,
    // so one reading %none would start with %25. Empty and blank identifiers share the folder.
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
    // The file's direct parent must be the expected folder under the root; a separator left in the
    // name would add a level and fail here.
    QCOMPARE(QFileInfo(*path).dir().absolutePath(), QDir(root.path()).absoluteFilePath(folder));
}

void TstBackupStore::keepsTheLastTwentyWritten() {
    QTemporaryDir root;
    const BackupStore store(root.path());
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    // The folder is made before the first save so that a file of the user's can already be in it
    // when rotation starts.
    QVERIFY(QDir().mkpath(store.PanelFolder(QStringLiteral("PANEL-7"))));
    const QString notes = store.PanelFolder(QStringLiteral("PANEL-7")) + QStringLiteral("/notes.txt");
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Readings taken out of order (a clock that jumps): the last written are kept, whatever their times.
    QList<int> minutes;
    // 7 and 25 share no factor, so each minute from 0 to 24 comes up once, out of order: 0, 7, 14,
    // 21, 3, 10 and so on.
    for (int i = 0; i < 25; ++i)
        minutes << (i * 7) % 25;
    for (int m : minutes) {
        QString error;
        QVERIFY2(store.Save(ReadAt(t0.addSecs(60 * m)), &error), qPrintable(error));
    }
    const QStringList kept = store.Backups(QStringLiteral("PANEL-7"));
    QCOMPARE(kept.size(), BackupStore::KeepPerPanel);
    // The 25th save has i = 24, and 24 * 7 = 168 leaves 18 when divided by 25, hence 08:18 under
    // number 25.
    QCOMPARE(Names(kept).first(), QStringLiteral("000025-20260101T081800.000Z.json"));
    // With 25 written and 20 kept, the first five are gone. The sixth save has i = 5, and 35
    // leaves 10, hence 08:10 under number 6.
    QCOMPARE(Names(kept).last(), QStringLiteral("000006-20260101T081000.000Z.json"));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QFile backup(kept[i]);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<PanelProfile> p = ParseProfile(backup.readAll(), &error);
        QVERIFY2(p, qPrintable(error));
        // The list runs newest first while the minutes are in the order written: entry 0 matches
        // minutes[24], and entry 19 matches minutes[5].
        CompareProfiles(*p, ReadAt(t0.addSecs(60 * minutes[24 - i])));
        // A failed comparison inside the helper returns only from the helper, so the loop has to
        // look for it and stop by itself.
        if (QTest::currentTestFailed())
            return;
    }
    // Nothing else in the folder: no temporary files left, the user's own file untouched.
    QCOMPARE(QDir(store.PanelFolder(QStringLiteral("PANEL-7"))).entryList(QDir::Files | QDir::Hidden).size(),
             BackupStore::KeepPerPanel + 1);
    QVERIFY(QFile::exists(notes));
}

// Both readings carry the same time to the millisecond, so only the sequence number keeps the
// second file from taking the first one's name.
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
    QCOMPARE(Names(kept),
             (QStringList{"000002-20261215T100000.250Z.json", "000001-20261215T100000.250Z.json"}));
    QFile newest(kept.first());
    QVERIFY(newest.open(QIODevice::ReadOnly));
    // The sample's correction is -5, so a 7 proves that the first path in the list is the second
    // save.
    QCOMPARE(ParseProfile(newest.readAll(), &error)->constants.Correction, 7);
}

// Backups already in the folder, and one more written at 2026-12-15 10:00:00.250 (the PC's clock): which
// remain. "NEW" stands for the one written.
void TstBackupStore::rotation_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("kept"); // newest first
    // Builds names numbered from one value to the other, oldest first, with the same time in each,
    // so that the number alone tells them apart.
    const auto ordered = [](int from, int to, const QString& time) {
        QStringList names;
        for (int n = from; n <= to; ++n)
            names << QStringLiteral("%1-%2.json").arg(n, 6, 10, QLatin1Char('0')).arg(time);
        return names;
    };
    // Takes its list by value, so the caller's list keeps its oldest-first order for use as the
    // existing files.
    const auto newestFirst = [](QStringList names) {
        std::reverse(names.begin(), names.end());
        return names;
    };
    const QStringList future = ordered(1, 20, QStringLiteral("20990101T000000.000Z"));
    // Twenty files and the new one make 21, one more than is kept. The new one takes number 21 and
    // number 1 goes, though its name is dated later than the new one's.
    QTest::newRow("future-dated names: the new one stays, the first written goes")
        << future << 20 << QStringList{"000021-20261215T100000.250Z.json"} + newestFirst(future.mid(1));
    // Days 1 to 10 fall in January and 11 to 20 in February, giving twenty valid dates whose names
    // sort in time order.
    QStringList timed;
    for (int day = 1; day <= 20; ++day)
        timed << QStringLiteral("2099%1%2T120000.000Z.json")
                     .arg(day <= 10 ? 1 : 2, 2, 10, QLatin1Char('0'))
                     .arg(day, 2, 10, QLatin1Char('0'));
    // Names without a number do not raise the count, so the new file gets number 1, yet it still
    // ranks above them all. The earliest of the timed names is the one removed.
    QTest::newRow("named by time alone, some in the future: all older than the new one")
        << timed << 20 << QStringList{"000001-20261215T100000.250Z.json"} + newestFirst(timed.mid(1));
    // The new number is one above the highest present, 7 + 1 = 8, and the gaps are not filled.
    // Number 3 goes although it has the latest date, and number 5 goes with it, leaving the two
    // that are kept.
    QTest::newRow("the newest by order kept, the oldest by order removed")
        << QStringList{"000007-20300101T000000.000Z.json", "000003-20310101T000000.000Z.json",
                       "000005-20200101T000000.000Z.json"}
        << 2 << QStringList{"000008-20261215T100000.250Z.json", "000007-20300101T000000.000Z.json"};
    // The limit counts the new file too: numbers 1 to 3 all go and only number 4 is left.
    QTest::newRow("a store that keeps one keeps the one just written")
        << ordered(1, 3, QStringLiteral("20990101T000000.000Z")) << 1
        << QStringList{"000004-20261215T100000.250Z.json"};
    QTest::newRow("fewer than it keeps: nothing removed")
        << ordered(1, 2, QStringLiteral("20990101T000000.000Z")) << 20
        << QStringList{"000003-20261215T100000.250Z.json", "000002-20990101T000000.000Z.json",
                       "000001-20990101T000000.000Z.json"};
}

void TstBackupStore::rotation() {
    QFETCH(QStringList, existing);
    QFETCH(int, keep);
    QFETCH(QStringList, kept);
    QTemporaryDir root;
    const BackupStore store(root.path(), keep);
    const QString folder = store.PanelFolder(QStringLiteral("PANEL-7"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : existing) {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The existing files hold nothing but an empty object, so the expected result follows from
        // their names and not from any reading inside them.
        f.write("{}");
    }
    QString error;
    const std::optional<QString> path = store.Save(SamplePanel(), &error);
    QVERIFY2(path, qPrintable(error));
    QCOMPARE(Names(store.Backups(QStringLiteral("PANEL-7"))), kept);
    // The returned path must still exist after rotation; a store that removed by date would delete
    // the file it had just written in the rows with future dates.
    QVERIFY(QFile::exists(*path));
    QCOMPARE(QFileInfo(*path).fileName(), kept.first());
}

// Panels that share an identifier, their backups written from several ports in the same millisecond by
// writers at once: every one kept under a name of its own, each holding its own port's reading.
void TstBackupStore::writersAtOnceKeepEverything() {
    constexpr int Writers = 8;
    // Eight writers with two saves each make 16 files, below the 20 the store keeps, so rotation
    // removes none and the totals can be checked exactly.
    constexpr int Each = 2;
    // A clash between threads depends on timing and may not show in a single run, so the race is
    // repeated on a fresh store ten times.
    for (int round = 0; round < 10; ++round) {
        QTemporaryDir root;
        const BackupStore store(root.path());
        // Holds the threads until all eight have arrived, so that their saves overlap instead of
        // running one after another as the threads start.
        std::latch start(Writers);
        QList<QStringList> written(Writers);
        QList<QString> errors(Writers);
        std::vector<std::thread> threads;
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] {
                PanelProfile p = SamplePanel();
                p.port = QStringLiteral("/dev/ttyUSB%1").arg(w);
                start.arrive_and_wait();
                for (int k = 0; k < Each; ++k) {
                    // A thread writes only to the list and the error at its own index, and both
                    // outer lists were sized beforehand, so the threads need no lock for their
                    // results.
                    const std::optional<QString> path = store.Save(p, &errors[w]);
                    if (path)
                        written[w] << *path;
                }
            });
        // The threads are joined before any check: a failed check returns from the function, and
        // destroying a thread that is still joinable ends the program.
        for (std::thread& t : threads)
            t.join();
        QStringList all;
        for (int w = 0; w < Writers; ++w) {
            QVERIFY2(errors[w].isEmpty(), qPrintable(errors[w]));
            QCOMPARE(written[w].size(), Each);
            for (const QString& path : written[w]) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QString error;
                const std::optional<PanelProfile> p = ParseProfile(f.readAll(), &error);
                QVERIFY2(p, qPrintable(error));
                // The port is the only field that differs between writers, so reading it back
                // shows whether another writer's profile ended up in this file.
                QCOMPARE(p->port, QStringLiteral("/dev/ttyUSB%1").arg(w));
            }
            all += written[w];
        }
        all.sort();
        QCOMPARE(store.Backups(QStringLiteral("PANEL-7")).size(), Writers * Each);
        // A name given out twice would leave fewer than 16 entries in the set, even though every
        // save had returned a path.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), Writers * Each);
    }
}

// Panels told apart by the register are filed apart, and a backup names its files' contents where known.
void TstBackupStore::filedByPanelKeyWithContents() {
    QTemporaryDir root;
    const BackupStore store(root.path());
    const QByteArray sha = QCryptographicHash::hash("ZIMA", QCryptographicHash::Sha256);
    QString error;
    // The extra argument gives the folder's key and one entry per file in the panel's order: a
    // hash for the first file and nothing for the other two. The second save leaves it out and is
    // filed by the identifier alone.
    const std::optional<QString> a =
        store.Save(SamplePanel(), &error, {QStringLiteral("PANEL-7~3f9a"), {sha, {}, {}}});
    const std::optional<QString> b = store.Save(SamplePanel(), &error);
    QVERIFY2(a && b, qPrintable(error));
    QCOMPARE(QFileInfo(*a).dir().dirName(), QStringLiteral("PANEL-7~3f9a"));
    QCOMPARE(QFileInfo(*b).dir().dirName(), QStringLiteral("PANEL-7"));
    QFile f(*a);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const std::optional<BackupCopy> copy = ParseBackup(bytes, &error);
    QVERIFY2(copy, qPrintable(error));
    QCOMPARE(copy->contents, (QList<std::optional<QByteArray>>{sha, std::nullopt, std::nullopt}));
    CompareProfiles(copy->profile, SamplePanel());
    // It stays a profile that restore and diff read as before.
    QVERIFY(ParseProfile(bytes, &error));
    // A hash that is present but malformed must fail the whole backup and name the field, and not
    // pass for contents that are unknown.
    QByteArray damaged = bytes;
    damaged.replace(sha.toHex(), "not a hash");
    QVERIFY(!ParseBackup(damaged, &error));
    QVERIFY2(error.contains(QStringLiteral("files[0].sha256")), qPrintable(error));
}

// No folder can be made below a plain file, so the save has to fail. The message must name the
// panel's folder along with the reason.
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
    // Nothing has set the switch yet in the fresh settings folder, so this checks that backups are
    // on by default.
    QVERIFY(AutomaticBackupsEnabled());
    SetAutomaticBackupsEnabled(false);
    QVERIFY(!AutomaticBackupsEnabled());
    SetAutomaticBackupsEnabled(true);
    QVERIFY(AutomaticBackupsEnabled());
    // Turning the switch off and on must leave the port stored beside it as it was.
    QCOMPARE(OpenPortSettings()->value(PortSettingKey).toString(), QStringLiteral("COM3"));
}

int main(int argc, char** argv) {
    // QSettings takes its folder from the environment once, at first use.
    QTemporaryDir config;
    // Without a temporary folder the settings tests would write into the user's own settings, so
    // the run stops here.
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    TstBackupStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_store.moc"
