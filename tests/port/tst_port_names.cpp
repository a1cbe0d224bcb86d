// Port names: the COMn mapping with and without a stand-in folder, the order of USB adapters, the probe list.
#include "port/port_names.h"

#include <QRegularExpression>
#include <QTest>

class TstPortNames : public QObject {
    Q_OBJECT
private slots:
    void deviceForPortName_data();
    void deviceForPortName();
    void sortDeviceNames_data();
    void sortDeviceNames();
    void probeCandidateNames();
};

void TstPortNames::deviceForPortName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    const auto row = [](const char* tag, const QString& folder, const QString& name, const QString& device) {
        QTest::newRow(tag) << folder << name << device;
    };
    const QString none;
    const QString ports = QStringLiteral("/tmp/ports");
    // Rows with a folder come first, so the rows after them show that an empty folder restores the default.
    row("folder: COM1", ports, "COM1", "/tmp/ports/COM1");
    row("folder: COM12", ports, "COM12", "/tmp/ports/COM12");
    row("folder with slash", "/tmp/ports/", "COM3", "/tmp/ports/COM3");
    row("folder: device path", ports, "/dev/ttyUSB0", "/dev/ttyUSB0");
    row("folder: COM0", ports, "COM0", "COM0");
    row("COM1", none, "COM1", "/dev/ttyS0");
    row("COM16", none, "COM16", "/dev/ttyS15");
    row("COM300", none, "COM300", "/dev/ttyS299");
    row("device path", none, "/dev/ttyUSB0", "/dev/ttyUSB0");
    row("COM0", none, "COM0", "COM0");
    row("lower case", none, "com1", "com1");
    row("trailing text", none, "COM1x", "COM1x");
    row("empty", none, "", "");
}

void TstPortNames::deviceForPortName() {
#ifdef Q_OS_WIN
    QSKIP("Windows opens every name as it is");
#else
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, device);
    SetComDeviceFolder(folder);
    QCOMPARE(DeviceForPortName(name), device);
#endif
}

void TstPortNames::sortDeviceNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("by number, not by text") << QStringList{"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB1"}
                                            << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB10"};
    QTest::newRow("USB adapters before ACM devices")
        << QStringList{"/dev/ttyACM0", "/dev/ttyUSB11", "/dev/ttyACM3", "/dev/ttyUSB3"}
        << QStringList{"/dev/ttyUSB3", "/dev/ttyUSB11", "/dev/ttyACM0", "/dev/ttyACM3"};
    QTest::newRow("other kinds last, by name") << QStringList{"/dev/ttyS1", "/dev/ttyACM1", "/dev/rfcomm0"}
                                               << QStringList{"/dev/ttyACM1", "/dev/rfcomm0", "/dev/ttyS1"};
    QTest::newRow("bare names") << QStringList{"ttyUSB9", "ttyACM0", "ttyUSB100"}
                                << QStringList{"ttyUSB9", "ttyUSB100", "ttyACM0"};
    QTest::newRow("numbers beyond any integer")
        << QStringList{"ttyUSB100000000000000000000", "ttyUSB99999999999999999999"}
        << QStringList{"ttyUSB99999999999999999999", "ttyUSB100000000000000000000"};
}

void TstPortNames::sortDeviceNames() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QCOMPARE(SortDeviceNames(names), sorted);
}

void TstPortNames::probeCandidateNames() {
    const QStringList names = ProbeCandidateNames();
    QVERIFY(names.size() >= 16);
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(names.at(n - 1), QStringLiteral("COM%1").arg(n));
    // Whatever adapters this machine has follow, by device path and in order.
    const QStringList adapters = names.mid(16);
    static const QRegularExpression usb(QStringLiteral("^/dev/tty(USB|ACM)[0-9]+$"));
    for (const QString& name : adapters)
        QVERIFY2(usb.match(name).hasMatch(), qPrintable(name));
    QCOMPARE(adapters, SortDeviceNames(adapters));
}

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_port_names.moc"
