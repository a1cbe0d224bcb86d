// Serial ports by what they are, in udev's mock: what an adapter is called, what is left out of the list, and
// a stored stable name that reaches the same adapter after the system has given it another number.
#include "mock_adapters.h"
#include "port/comm32.h"
#include "port/port_names.h"
#include "port/serial_ports.h"
#include "sim/pseudo_terminal.h"
#include "texts/port_texts.h"

#include <QTest>

class TstSerialPorts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void describesAdapters_data();
    void describesAdapters();
    void listsOnlyAdaptersInOrder();
    void storedStableNameFollowsTheAdapter();
    void missingAdapterIsNamed();
};

void TstSerialPorts::initTestCase() {
    QVERIFY2(MockAdapters::Preloaded(), "run under CTest, which preloads libumockdev-preload");
}

void TstSerialPorts::describesAdapters_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("stablePath");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("serial");
    QTest::newRow("FTDI") << "ftdi-ft232r.umockdev"
                          << "FTDI FT232R USB UART (A10K3Z) — ttyUSB0"
                          << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0" << 0x0403
                          << 0x6001 << "A10K3Z";
    QTest::newRow("CP2102")
        << "cp2102.umockdev"
        << "Silicon Labs CP2102 USB to UART Bridge Controller (0001) — ttyUSB1"
        << "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0" << 0x10c4
        << 0xea60 << "0001";
}

// Every field comes from udev, the label reads as the adapter's own strings, and the name to store is the
// by-id link; the adapter is found again by that link and by its device.
void TstSerialPorts::describesAdapters() {
    QFETCH(QString, fixture);
    QFETCH(QString, label);
    QFETCH(QString, stablePath);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, serial);
    MockAdapters mock;
    const MockAdapter plugged = mock.Plug(fixture);
    QVERIFY(!plugged.tty.isEmpty());

    const QList<SerialPortEntry> ports = ListSerialPorts();
    QCOMPARE(ports.size(), 1);
    const SerialPortEntry& port = ports.first();
    QCOMPARE(port.name, plugged.name);
    QCOMPARE(port.device, "/dev/" + plugged.name);
    QCOMPARE(port.stablePath, stablePath);
    QCOMPARE(port.vendorId, std::optional<quint16>(vendorId));
    QCOMPARE(port.productId, std::optional<quint16>(productId));
    QCOMPARE(port.serial, serial);
    QVERIFY(port.usb);
    QCOMPARE(PortLabel(port), label);
    QCOMPARE(PortSettingName(port), stablePath);
    QCOMPARE(FindPort(ports, stablePath), std::optional<SerialPortEntry>(port));
    QCOMPARE(FindPort(ports, port.device), std::optional<SerialPortEntry>(port));
    QCOMPARE(FindPort(ports, "/dev/ttyUSB7"), std::nullopt);
    // Asked for one device, udev gives the same entry as its whole list.
    QCOMPARE(FindSerialPort(stablePath), std::optional<SerialPortEntry>(port));
    QCOMPARE(FindSerialPort(port.device), std::optional<SerialPortEntry>(port));
    QCOMPARE(FindSerialPort(port.name), FindPort(ports, port.name));
    QCOMPARE(FindSerialPort("/dev/ttyUSB7"), std::nullopt);
    QCOMPARE(FindSerialPort(QString()), std::nullopt);
}

// Built-in UARTs (the COMn names stand for them) and virtual terminals are no adapters; adapters come in
// device order whatever order they were plugged in.
void TstSerialPorts::listsOnlyAdaptersInOrder() {
    MockAdapters mock;
    QVERIFY(!mock.Plug("builtin-and-virtual.umockdev").tty.isEmpty());
    QVERIFY(!mock.Plug("cp2102.umockdev", "ttyUSB10").tty.isEmpty());
    QVERIFY(!mock.Plug("ftdi-ft232r.umockdev", "ttyUSB2").tty.isEmpty());
    QStringList names;
    for (const SerialPortEntry& port : ListSerialPorts())
        names << port.name;
    QCOMPARE(names, (QStringList{"ttyUSB2", "ttyUSB10"}));
}

// The FTDI adapter is chosen as ttyUSB0 and stored by its by-id link. Replugged after the CP2102, the FTDI is
// ttyUSB1: the stored link opens the FTDI's line, the kernel name would now open the CP2102's, and the link
// and the kernel name lock the one device under one name.
void TstSerialPorts::storedStableNameFollowsTheAdapter() {
    PseudoTerminal ftdiLine, cpLine;
    QVERIFY2(ftdiLine.IsValid() && cpLine.IsValid(), qPrintable(ftdiLine.ErrorString()));
    MockAdapters mock;
    const MockAdapter first = mock.Plug("ftdi-ft232r.umockdev", "ttyUSB0", ftdiLine.SlavePath());
    const std::optional<SerialPortEntry> chosen = FindPort(ListSerialPorts(), "/dev/ttyUSB0");
    QVERIFY(chosen);
    const QString stored = PortSettingName(*chosen);
    QCOMPARE(stored, first.byId);

    mock.Unplug(first);
    QVERIFY(ListSerialPorts().isEmpty());
    mock.Plug("cp2102.umockdev", "ttyUSB0", cpLine.SlavePath());
    mock.Plug("ftdi-ft232r.umockdev", "ttyUSB1", ftdiLine.SlavePath());
    QCOMPARE(FindPort(ListSerialPorts(), stored)->name, QString("ttyUSB1"));
    // Asked for one device (the link is there now), udev gives what its whole list gives.
    QCOMPARE(FindSerialPort(stored)->name, QString("ttyUSB1"));
    QCOMPARE(FindSerialPort("/dev/ttyUSB0")->name, QString("ttyUSB0"));

    TComm32 comm;
    comm.CommPort = stored;
    comm.Open();
    QVERIFY(ftdiLine.IsSlaveOpen());
    QVERIFY(!cpLine.IsSlaveOpen());
    const std::uint8_t frame[] = {0x5C, 0x59, 0x54, 0x57, 0x01};
    QVERIFY(comm.Write(frame, sizeof frame));
    QCOMPARE(ftdiLine.DrainBlocking(sizeof frame, 5000), QByteArray(reinterpret_cast<const char*>(frame), 5));

    TComm32 sameDevice;
    sameDevice.CommPort = QStringLiteral("/dev/ttyUSB1");
    QVERIFY_THROWS_EXCEPTION(ECommsError, sameDevice.Open());
    TComm32 oldNumber;
    oldNumber.CommPort = QStringLiteral("/dev/ttyUSB0");
    oldNumber.Open();
    QVERIFY(cpLine.IsSlaveOpen());
}

// The status bar's text for a stored adapter that is not plugged in, and none once it is.
void TstSerialPorts::missingAdapterIsNamed() {
    PseudoTerminal line;
    MockAdapters mock;
    const QString stored = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0");
    QCOMPARE(MissingAdapterText(stored), Texts::AdapterNotConnected("FTDI FT232R USB UART A10K3Z"));
    const MockAdapter plugged = mock.Plug("ftdi-ft232r.umockdev", "ttyUSB3", line.SlavePath());
    QCOMPARE(MissingAdapterText(stored), QString());
    mock.Unplug(plugged);
    QCOMPARE(MissingAdapterText(stored), Texts::AdapterNotConnected("FTDI FT232R USB UART A10K3Z"));
}

QTEST_GUILESS_MAIN(TstSerialPorts)
#include "tst_serial_ports.moc"
