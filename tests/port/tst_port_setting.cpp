// The port's settings store reads the user's own file only, never a system-wide or organisation-wide one.
#include "port/port_setting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
