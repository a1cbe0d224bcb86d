// The list that follows the cable, in udev's mock: adapters plugged in are reported with what they are,
// unplugged ones as gone, from udev's events and from the poll alike.
#include "mock_adapters.h"
#include "port/port_watcher.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList Names(const QList<SerialPortEntry>& ports) {
    QStringList names;
    for (const SerialPortEntry& port : ports)
        names << port.name;
    return names;
}

// The spy keeps each emission as a list of QVariants, and argument 0 is the entry. `i` must be
// below spy.size(), so the tests compare the size before they call this.
SerialPortEntry Reported(const QSignalSpy& spy, int i) {
    return spy.at(i).at(0).value<SerialPortEntry>();
}

} // namespace

class TstPortWatcher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void followsPlugAndUnplug_data();
    void followsPlugAndUnplug();
    void numberTakenByAnotherAdapter_data();
    void numberTakenByAnotherAdapter();
};

void TstPortWatcher::initTestCase() {
    // When initTestCase fails, Qt Test runs none of the other test functions, so the watcher is
    // not tried without the preloaded mock.
    QVERIFY2(MockAdapters::Preloaded(), "run under CTest, which preloads libumockdev-preload");
}

void TstPortWatcher::followsPlugAndUnplug_data() {
    QTest::addColumn<PortWatcher::Source>("source");
    QTest::addColumn<bool>("events");
    // `events` is what FollowsDeviceEvents() must answer for the source; the steps and the
    // expected lists are the same for both rows.
    QTest::newRow("udev events") << PortWatcher::Source::Automatic << true;
    QTest::newRow("poll") << PortWatcher::Source::Polling << false;
}

void TstPortWatcher::followsPlugAndUnplug() {
    QFETCH(PortWatcher::Source, source);
    QFETCH(bool, events);
    MockAdapters mock;
    // Plugged in before the watcher exists, so it must be in Ports() from the start. The spies
    // come after that, and the final count of one addition shows it was not reported later as new.
    const MockAdapter ftdi = mock.Plug("ftdi-ft232r.umockdev");
    PortWatcher watcher(source);
    QCOMPARE(watcher.FollowsDeviceEvents(), events);
    QCOMPARE(Names(watcher.Ports()), QStringList{"ttyUSB0"});
    QSignalSpy added(&watcher, &PortWatcher::portAdded);
    QSignalSpy removed(&watcher, &PortWatcher::portRemoved);

    mock.Plug("cp2102.umockdev");
    // QSignalSpy::wait() sees only a signal emitted while it waits, so the report must come
    // through the event loop and not from inside Plug().
    QVERIFY(added.wait());
    QCOMPARE(added.size(), 1);
    QCOMPARE(PortLabel(Reported(added, 0)),
             "Silicon Labs CP2102 USB to UART Bridge Controller (0001) — ttyUSB1");
    QCOMPARE(PortSettingName(Reported(added, 0)),
             "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0");
    QCOMPARE(Names(watcher.Ports()), (QStringList{"ttyUSB0", "ttyUSB1"}));

    mock.Unplug(ftdi);
    QVERIFY(removed.wait());
    QCOMPARE(removed.size(), 1);
    QCOMPARE(PortLabel(Reported(removed, 0)), "FTDI FT232R USB UART (A10K3Z) — ttyUSB0");
    QCOMPARE(Names(watcher.Ports()), QStringList{"ttyUSB1"});
    QCOMPARE(added.size(), 1);
}

void TstPortWatcher::numberTakenByAnotherAdapter_data() {
    followsPlugAndUnplug_data();
}

// One adapter out and another in under the same kernel name: the first is reported gone before the second
// is reported, never taken for it.
void TstPortWatcher::numberTakenByAnotherAdapter() {
    QFETCH(PortWatcher::Source, source);
    MockAdapters mock;
    const MockAdapter ftdi = mock.Plug("ftdi-ft232r.umockdev");
    PortWatcher watcher(source);
    QSignalSpy added(&watcher, &PortWatcher::portAdded);
    QSignalSpy removed(&watcher, &PortWatcher::portRemoved);
    // No wait between the two calls: a poll may see just ttyUSB0 before and ttyUSB0 after. Names
    // alone would show no change; the serials, A10K3Z and then 0001, do.
    mock.Unplug(ftdi);
    mock.Plug("cp2102.umockdev", "ttyUSB0");
    // Retries until the addition arrives; the removal is then checked without a wait, so it must
    // already have been reported.
    QTRY_COMPARE(added.size(), 1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(Reported(removed, 0).serial, QString("A10K3Z"));
    QCOMPARE(Reported(added, 0).serial, QString("0001"));
    QCOMPARE(Reported(added, 0).name, QString("ttyUSB0"));
    QCOMPARE(watcher.Ports(), QList<SerialPortEntry>{Reported(added, 0)});
}

QTEST_GUILESS_MAIN(TstPortWatcher)
#include "tst_port_watcher.moc"
