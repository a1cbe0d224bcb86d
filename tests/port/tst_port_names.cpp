// Port names: the COMn mapping with and without a stand-in folder, bare kernel names, the order of USB
// adapters, the probe list, adapters' labels, links followed to their device, names compared by the device
// they open, and what a missing adapter's stored name says.
#include "port/port_names.h"
#include "port/serial_ports.h"
#include "texts/port_texts.h"
#ifdef Q_OS_UNIX
#include "sim/pseudo_terminal.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The mapping folder and the current folder are global to the process and shared by the tests
// here, so a test that changes the mapping sets it itself instead of relying on an earlier one.
class TstPortNames : public QObject {
    Q_OBJECT
    QTemporaryDir workFolder_;
    // The folder the process started in. It is restored before workFolder_ is destroyed, so the
    // process does not stay in a folder that is being removed.
    QString initialFolder_;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deviceForPortName_data();
    void deviceForPortName();
    void sortDeviceNames_data();
    void sortDeviceNames();
    void probeCandidateNames();
    void portLabel_data();
    void portLabel();
    void resolveDeviceLinks();
    void samePortDevice_data();
    void samePortDevice();
    void missingAdapterText_data();
    void missingAdapterText();
};

// The tests run in a folder of their own holding a link "ttyA", as a simulated modem's --link makes one
// beside the user, and a file "null" that /dev/ has a device of the same name for.
void TstPortNames::initTestCase() {
    QVERIFY(workFolder_.isValid());
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), workFolder_.filePath("ttyA")));
    // The temporary creates an empty file and closes it at the end of the statement.
    QVERIFY(QFile(workFolder_.filePath("null")).open(QIODevice::WriteOnly));
    initialFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workFolder_.path()));
}

void TstPortNames::cleanupTestCase() {
    QDir::setCurrent(initialFolder_);
    SetComDeviceFolder({});
}

// A COM number maps to the folder when one is set and to a ttyS device otherwise. A name with a
// slash passes unchanged, and other bare names go to /dev/ unless only the current folder has
// them.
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
    // In a folder the COM name is kept as it is, with no shift of the number.
    row("folder: COM12", ports, "COM12", "/tmp/ports/COM12");
    // The slash at the end of the folder must not be doubled.
    row("folder with slash", "/tmp/ports/", "COM3", "/tmp/ports/COM3");
    // A name with a slash is already a path, so the folder does not apply to it.
    row("folder: device path", ports, "/dev/ttyUSB0", "/dev/ttyUSB0");
    row("folder: bare kernel name", ports, "ttyUSB0", "/dev/ttyUSB0");
    row("COM1", none, "COM1", "/dev/ttyS0");
    // COM names count from 1 and ttyS devices from 0, so the number drops by one: COM16 becomes
    // ttyS15.
    row("COM16", none, "COM16", "/dev/ttyS15");
    row("COM300", none, "COM300", "/dev/ttyS299");
    row("device path", none, "/dev/ttyUSB0", "/dev/ttyUSB0");
    // A name without a slash is a kernel name, whether or not the device is there now.
    row("bare kernel name", none, "ttyS0", "/dev/ttyS0");
    row("bare USB adapter", none, "ttyUSB0", "/dev/ttyUSB0");
    row("bare ACM device", none, "ttyACM3", "/dev/ttyACM3");
    // Counting from 1 leaves no port for zero, so the name falls through to the rule for bare
    // kernel names, as do lower case and trailing text below.
    row("COM0 is no COM name", none, "COM0", "/dev/COM0");
    row("lower case", none, "com1", "/dev/com1");
    row("trailing text", none, "COM1x", "/dev/COM1x");
    // There is no /dev/ttyA, but the current folder has such a link, so the name is left for the
    // system to find there.
    row("a link beside the user", none, "ttyA", "ttyA");
    row("the device before a file beside the user", none, "null", "/dev/null");
    // The slash marks a path, so the name keeps its meaning relative to the current folder instead
    // of moving to /dev/.
    row("relative path", none, "./ttyUSB0", "./ttyUSB0");
    row("relative folder", none, "dev/ttyUSB0", "dev/ttyUSB0");
    row("empty", none, "", "");
}

void TstPortNames::deviceForPortName() {
#ifdef Q_OS_WIN
    QSKIP("Windows opens every name as it is");
#else
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, device);
    // Set in every row, also when empty, so no row inherits the folder of the one before.
    SetComDeviceFolder(folder);
    QCOMPARE(DeviceForPortName(name), device);
#endif
}

// The order has two levels: the kind first (ttyUSB, then ttyACM, then the rest) and the number
// within a kind.
void TstPortNames::sortDeviceNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("empty") << QStringList() << QStringList();
    // As text, ttyUSB10 would come before ttyUSB2.
    QTest::newRow("by number, not by text") << QStringList{"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB1"}
                                            << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB10"};
    QTest::newRow("USB adapters before ACM devices")
        << QStringList{"/dev/ttyACM0", "/dev/ttyUSB11", "/dev/ttyACM3", "/dev/ttyUSB3"}
        << QStringList{"/dev/ttyUSB3", "/dev/ttyUSB11", "/dev/ttyACM0", "/dev/ttyACM3"};
    // Outside the two known kinds the names are compared as text, so rfcomm0 precedes ttyS1.
    QTest::newRow("other kinds last, by name") << QStringList{"/dev/ttyS1", "/dev/ttyACM1", "/dev/rfcomm0"}
                                               << QStringList{"/dev/ttyACM1", "/dev/rfcomm0", "/dev/ttyS1"};
    QTest::newRow("bare names") << QStringList{"ttyUSB9", "ttyACM0", "ttyUSB100"}
                                << QStringList{"ttyUSB9", "ttyUSB100", "ttyACM0"};
    // Neither number fits in 64 bits, so converting them would fail, and comparing them as text
    // would put the one starting with 1 first although it is larger.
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
    // Checked first because at() in the loop must not go past the end of the list.
    QVERIFY(names.size() >= 16);
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(names.at(n - 1), QStringLiteral("COM%1").arg(n));
    // Whatever adapters this machine has follow, in order, each by the name it would be stored under.
    QStringList expected;
    for (const SerialPortEntry& port : ListSerialPorts())
        expected << PortSettingName(port);
    // On a machine without adapters both sides are empty, and the test still holds.
    QCOMPARE(names.mid(16), expected);
}

void TstPortNames::portLabel_data() {
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    // A plain int, since every 16-bit value could be a real id and none is left over to mean
    // unknown.
    QTest::addColumn<int>("vendorId"); // -1: not known
    QTest::addColumn<QString>("label");
    QTest::newRow("vendor, product, serial")
        << "FTDI"
        << "FT232R USB UART"
        << "A10K3Z" << 0x0403 << "FTDI FT232R USB UART (A10K3Z) — ttyUSB0";
    QTest::newRow("no serial number") << "QinHeng Electronics"
                                      << "USB Serial"
                                      << "" << 0x1a86 << "QinHeng Electronics USB Serial — ttyUSB0";
    // The vendor is left out when the product text already begins with it, so Prolific appears
    // once.
    QTest::newRow("product names its vendor") << "Prolific"
                                              << "Prolific USB-Serial Controller"
                                              << "" << 0x067b << "Prolific USB-Serial Controller — ttyUSB0";
    // Without any texts the ids stand in for them, each as four hex digits with leading zeros:
    // 0x0403 gives 0403.
    QTest::newRow("only the ids") << ""
                                  << ""
                                  << "" << 0x0403 << "USB 0403:6001 — ttyUSB0";
    // With neither texts nor ids the label is the bare port name, without a dash.
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << "" << -1 << "ttyUSB0";
}

void TstPortNames::portLabel() {
    QFETCH(QString, vendor);
    QFETCH(QString, product);
    QFETCH(QString, serial);
    QFETCH(int, vendorId);
    QFETCH(QString, label);
    SerialPortEntry port;
    port.name = QStringLiteral("ttyUSB0");
    port.device = QStringLiteral("/dev/ttyUSB0");
    port.vendor = vendor;
    port.product = product;
    port.serial = serial;
    // For -1 both ids keep the state of a fresh entry, which is how a port without known ids
    // looks.
    if (vendorId >= 0) {
        port.vendorId = quint16(vendorId);
        // The same product id serves every row that has a vendor id; it shows only in the label
        // made from the ids alone.
        port.productId = quint16(0x6001);
    }
    QCOMPARE(PortLabel(port), label);
    // The kernel path is what gets stored until a stable path is known; once the entry has one,
    // that path is preferred.
    QCOMPARE(PortSettingName(port), port.device);
    port.stablePath = QStringLiteral("/dev/serial/by-id/x");
    QCOMPARE(PortSettingName(port), port.stablePath);
}

// A by-id link is relative and may lead through another link, as udev's and the tests' links do; whatever
// the chain, every name of the device ends at the device, and a name that is no link stays as it is.
void TstPortNames::resolveDeviceLinks() {
#ifdef Q_OS_WIN
    QSKIP("Windows names have no links");
#else
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("serial/by-id"));
    const QString node = dir.filePath("node");
    QFile(node).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(node, dir.filePath("ttyUSB0")));
    // The target is relative to the folder of the link: from serial/by-id, two steps up lead to
    // the ttyUSB0 link made above, which leads on to the node.
    QVERIFY(QFile::link("../../ttyUSB0", dir.filePath("serial/by-id/usb-X-if00-port0")));
    QCOMPARE(ResolveDeviceLinks(dir.filePath("serial/by-id/usb-X-if00-port0")), node);
    QCOMPARE(ResolveDeviceLinks(dir.filePath("ttyUSB0")), node);
    QCOMPARE(ResolveDeviceLinks(node), node);
    QCOMPARE(ResolveDeviceLinks(dir.filePath("missing")), dir.filePath("missing"));
    // A link to itself never reaches a device, so following it has to stop, and the name comes
    // back as given.
    QVERIFY(QFile::link("loop", dir.filePath("loop")));
    QCOMPARE(ResolveDeviceLinks(dir.filePath("loop")), dir.filePath("loop"));
#endif
}

// Placeholders in the rows: %PTY1% and %PTY2% are two pseudo-terminals, %DIR% a folder holding "modem" (a
// link to %PTY1%), "serial/by-id/usb-X" (a relative link to "modem"), "COM3" (a link to %PTY1%, standing in
// for COM3), "node" (a second device node of %PTY1%, where the system lets us make one), and "file" with a
// hard link "file-again".
void TstPortNames::samePortDevice_data() {
    // The placeholders are filled in by samePortDevice(), because the terminals and the folder are
    // made anew for each row.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
#ifdef Q_OS_WIN
    // The device prefix and the case of the letters do not matter on Windows.
    QTest::newRow("COM3 and its device name") << "COM3"
                                              << "\\\\.\\com3" << true;
    QTest::newRow("two COM ports") << "COM3"
                                   << "COM4" << false;
#else
    QTest::newRow("one name twice") << "%PTY1%"
                                    << "%PTY1%" << true;
    QTest::newRow("a link and its target") << "%DIR%/modem"
                                           << "%PTY1%" << true;
    QTest::newRow("a by-id chain and its kernel name") << "%DIR%/serial/by-id/usb-X"
                                                       << "%PTY1%" << true;
    QTest::newRow("a by-id chain and the link it leads through") << "%DIR%/serial/by-id/usb-X"
                                                                 << "%DIR%/modem" << true;
    QTest::newRow("COM3 and what it stands for") << "COM3"
                                                 << "%PTY1%" << true;
    // Holds whether or not the machine has that device, because the bare name maps to the very
    // same path.
    QTest::newRow("a bare kernel name and its path") << "ttyS0"
                                                     << "/dev/ttyS0" << true;
    // The two nodes are separate files that no link connects; what they share is the device
    // number.
    QTest::newRow("a second node of the device") << "%DIR%/node"
                                                 << "%PTY1%" << true;
    // Regular files have no device number of their own, so here it must be the identity of the
    // file that matches.
    QTest::newRow("two hard links of one file") << "%DIR%/file"
                                                << "%DIR%/file-again" << true;
    // Nothing can be looked up for a missing name, so the paths are compared once tidied: the ./
    // drops out.
    QTest::newRow("a name of nothing, spelt twice") << "%DIR%/missing"
                                                    << "%DIR%/./missing" << true;
    QTest::newRow("two pseudo-terminals") << "%PTY1%"
                                          << "%PTY2%" << false;
    QTest::newRow("a link and another device") << "%DIR%/modem"
                                               << "%PTY2%" << false;
    QTest::newRow("a name of nothing and a device") << "%DIR%/missing"
                                                    << "%PTY1%" << false;
    // Failing to find either name must not count as finding the same device.
    QTest::newRow("two names of nothing") << "%DIR%/missing"
                                          << "%DIR%/other" << false;
#endif
}

void TstPortNames::samePortDevice() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
#ifdef Q_OS_UNIX
    PseudoTerminal pty1;
    PseudoTerminal pty2;
    QVERIFY2(pty1.IsValid() && pty2.IsValid(), qPrintable(pty1.ErrorString() + pty2.ErrorString()));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("serial/by-id") && QDir(dir.path()).mkpath("com"));
    QVERIFY(QFile::link(pty1.SlavePath(), dir.filePath("modem")));
    QVERIFY(QFile::link("../../modem", dir.filePath("serial/by-id/usb-X")));
    QVERIFY(QFile::link(pty1.SlavePath(), dir.filePath("com/COM3")));
    QVERIFY(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
    // QFile::link() makes symbolic links on Unix, so the hard link needs the system call.
    QCOMPARE(::link(QFile::encodeName(dir.filePath("file")).constData(),
                    QFile::encodeName(dir.filePath("file-again")).constData()),
             0);
    struct stat device {};
    QCOMPARE(::stat(QFile::encodeName(pty1.SlavePath()).constData(), &device), 0);
    // Making a device node takes privileges an ordinary user lacks. A failure is only remembered
    // here, so that just the row using the node is skipped and the others still run.
    const bool nodeMade =
        ::mknod(QFile::encodeName(dir.filePath("node")).constData(), S_IFCHR | 0600, device.st_rdev) == 0;
    if (!nodeMade && (a.contains("%DIR%/node") || b.contains("%DIR%/node")))
        QSKIP("only root may make a device node");
    // Makes COM3 lead to the link in this folder, and so to the first pseudo-terminal.
    SetComDeviceFolder(dir.filePath("com"));
    // The pointers let the loop rewrite the two fetched strings in place.
    for (QString* name : {&a, &b})
        name->replace("%PTY1%", pty1.SlavePath())
            .replace("%PTY2%", pty2.SlavePath())
            .replace("%DIR%", dir.path());
#endif
    QCOMPARE(SamePortDevice(a, b), same);
    // The answer must not depend on which name comes first, so each row is checked both ways
    // round.
    QCOMPARE(SamePortDevice(b, a), same);
#ifdef Q_OS_UNIX
    // The folder named here is deleted when the test returns, so the mapping is reset.
    SetComDeviceFolder({});
#endif
}

void TstPortNames::missingAdapterText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    // The usb- prefix and the interface and port suffix are dropped, and underscores become
    // blanks.
    QTest::newRow("by-id") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0"
                           << Texts::AdapterNotConnected("FTDI FT232R USB UART A10K3Z");
    // The doubled backslash stands for one in the stored name, where \x20 is an escaped blank. The
    // suffix here is -if00 alone and is dropped as well.
    QTest::newRow("by-id, escaped blanks, no port suffix")
        << "/dev/serial/by-id/usb-Silicon\\x20Labs_CP2102_0001-if00"
        << Texts::AdapterNotConnected("Silicon Labs CP2102 0001");
    // A by-path name describes the socket and not the adapter, so it is shown whole, its port
    // suffix included.
    QTest::newRow("by-path") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
                             << Texts::AdapterNotConnected("pci-0000:00:14.0-usb-0:2:1.0-port0");
    // A kernel or COM name says nothing about which adapter it was, so there is no text to show,
    // and the result is empty.
    QTest::newRow("kernel name") << "/dev/ttyUSB9" << QString();
    QTest::newRow("COM name") << "COM3" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TstPortNames::missingAdapterText() {
#ifdef Q_OS_WIN
    QSKIP("Windows keeps adapters' COM numbers itself");
#else
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QCOMPARE(MissingAdapterText(stored), text);
#endif
}

QTEST_GUILESS_MAIN(TstPortNames)
#include "tst_port_names.moc"
