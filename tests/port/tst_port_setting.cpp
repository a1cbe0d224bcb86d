// The port's settings store reads the user's own file only, never a system-wide or organisation-wide one,
// and tells a stored name from a value that is none.
#include "port/port_setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the stores live for this run; set in main() before QSettings first looks.
QString userDir;
QString systemDir;

bool WriteStore(const QString& path, const QString& port) {
    if (port.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write("[General]\nComPort=" + port.toUtf8() + "\n") > 0;
}

} // namespace

class TstPortSetting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsOnlyTheUsersOwnStore_data();
    void readsOnlyTheUsersOwnStore();
    void readsWhatTheStoreHolds_data();
    void readsWhatTheStoreHolds();
};

void TstPortSetting::initTestCase() {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    QSKIP("the native store here is not a file under the XDG folders");
#endif
}

void TstPortSetting::readsOnlyTheUsersOwnStore_data() {
    // The port name in each store, empty for no store.
    QTest::addColumn<QString>("systemApp");
    QTest::addColumn<QString>("systemOrg");
    QTest::addColumn<QString>("userOrg");
    QTest::addColumn<QString>("userApp");
    const auto row = [](const char* tag, const QString& systemApp, const QString& systemOrg,
                        const QString& userOrg, const QString& userApp) {
        QTest::newRow(tag) << systemApp << systemOrg << userOrg << userApp;
    };
    row("system-wide store", "COM9", "", "", "");
    row("system-wide organisation store", "", "COM8", "", "");
    row("user's organisation store", "", "", "COM7", "");
    row("user's own store", "", "", "", "COM3");
    row("user's own store beside the others", "COM9", "COM8", "COM7", "COM3");
}

void TstPortSetting::readsOnlyTheUsersOwnStore() {
    QFETCH(QString, systemApp);
    QFETCH(QString, systemOrg);
    QFETCH(QString, userOrg);
    QFETCH(QString, userApp);
    const QString userStore = userDir + QStringLiteral("/Velmora/Ostrand.conf");
    QVERIFY(WriteStore(systemDir + QStringLiteral("/Velmora/Ostrand.conf"), systemApp));
    QVERIFY(WriteStore(systemDir + QStringLiteral("/Velmora.conf"), systemOrg));
    QVERIFY(WriteStore(userDir + QStringLiteral("/Velmora.conf"), userOrg));
    QVERIFY(WriteStore(userStore, userApp));

    const auto settings = OpenPortSettings();
    QCOMPARE(settings->fileName(), userStore);
    QCOMPARE(settings->status(), QSettings::NoError);
    QCOMPARE(settings->contains(PortSettingKey), !userApp.isEmpty());
    QCOMPARE(settings->value(PortSettingKey).toString(), userApp);

    // The other stores are where QSettings looks by default, so the rows above prove the fallbacks off.
    if (userApp.isEmpty()) {
        QSettings withFallbacks(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                                QStringLiteral("Ostrand"));
        QVERIFY(withFallbacks.contains(PortSettingKey));
    }
}

void TstPortSetting::readsWhatTheStoreHolds_data() {
    QTest::addColumn<QByteArray>("store"); // null: no store
    QTest::addColumn<bool>("folder");      // a folder where the store's file belongs: it cannot be read
    QTest::addColumn<StoredPort::State>("state");
    QTest::addColumn<QString>("name");
    // QSettings reads a store again only when its size or time changed: each row's store differs in size.
    const auto value = [](const char* text) { return QByteArray("[General]\nComPort=") + text + '\n'; };
    QTest::newRow("no store") << QByteArray() << false << StoredPort::State::Absent << QString();
    QTest::newRow("another value only")
        << QByteArray("[General]\nOther=1\n") << false << StoredPort::State::Absent << QString();
    QTest::newRow("a name") << value("COM3") << false << StoredPort::State::Name << "COM3";
    // Stored on purpose by "Сохранить" on an empty box: it is a name, and no port opens by it.
    QTest::newRow("an empty name") << value("") << false << StoredPort::State::Name << "";
    // Kept as written: the window opens it unchanged.
    QTest::newRow("a name with blanks")
        << value("\" COM1 \"") << false << StoredPort::State::Name << " COM1 ";
    QTest::newRow("a list") << value("COM1, COM2") << false << StoredPort::State::WrongType << QString();
    QTest::newRow("a point") << value("@Point(1 2)") << false << StoredPort::State::WrongType << QString();
    // A store QSettings cannot parse counts as one without the value, though the name comes before the fault.
    QTest::newRow("a store with a broken section")
        << value("COM5\n[Broken") << false << StoredPort::State::Absent << QString();
    QTest::newRow("a store that cannot be read")
        << QByteArray() << true << StoredPort::State::Absent << QString();
}

void TstPortSetting::readsWhatTheStoreHolds() {
    QFETCH(QByteArray, store);
    QFETCH(bool, folder);
    QFETCH(StoredPort::State, state);
    QFETCH(QString, name);
    const QString path = userDir + QStringLiteral("/Velmora/Ostrand.conf");
    const auto removeStore = [&] {
        QFile::remove(path);
        QDir(path).removeRecursively();
    };
    removeStore();
    const auto removeAfter = qScopeGuard(removeStore);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else if (!store.isNull()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(store), store.size());
    }

    const StoredPort read = ReadStoredPort();
    QCOMPARE(read.state, state);
    QCOMPARE(read.name, name);
}

int main(int argc, char** argv) {
    // QSettings takes its folders from the environment once, at first use.
    QTemporaryDir user;
    QTemporaryDir system;
    if (!user.isValid() || !system.isValid())
        return 1;
    userDir = user.path();
    systemDir = system.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userDir));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDir));
    QCoreApplication app(argc, argv);
    TstPortSetting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_port_setting.moc"
