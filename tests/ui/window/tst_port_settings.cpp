// The stored port name, the port probe, the settings command, and the dialog's list of adapters.
#ifdef OSTRAND_UDEV_FIXTURES
#include "port/mock_adapters.h"
#endif
#include "support/engine_access.h"
#include "support/modal.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QSettings>

namespace {

// The items of the dialog's list that are COM names; USB adapters of the machine follow them.
QStringList ComItems(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(QLatin1String("COM")))
            items << list->itemText(i);
    return items;
}

// Makes "COMn" in the test's device folder stand for `device`.
bool LinkComPort(int n, const QString& device) {
    return QFile::link(device, QDir(ComFolder()).filePath(QStringLiteral("COM%1").arg(n)));
}

void RemoveComPorts() {
    for (const QString& name : QDir(ComFolder()).entryList(QDir::System | QDir::Files))
        QFile::remove(QDir(ComFolder()).filePath(name));
}

// What the list shows.
QStringList Labels(const QComboBox* list) {
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels << list->itemText(i);
    return labels;
}

// Chooses item `index` with the keyboard, as a user does: Qt makes it current and reports it activated.
void Pick(QComboBox* list, int index) {
    list->setCurrentIndex(index - 1);
    QTest::keyClick(list, Qt::Key_Down);
}

} // namespace

class TstPortSettings : public QObject {
    Q_OBJECT
private slots:
    void storeRoundTrip_data();
    void storeRoundTrip();
    void loadWithoutStoredValue();
    void noFallbackStores_data();
    void noFallbackStores();
    void damagedStore_data();
    void damagedStore();
    void saveFailureStopsTheCommand();
    void probeLeavesTextAndListsWhatOpens();
    void probeListsThePortsThatOpen_data();
    void probeListsThePortsThatOpen();
    void probeEndsTheJobsAndRaisesNoRts();
    void dialogResultDecidesThePortOpened_data();
    void dialogResultDecidesThePortOpened();
    void nameWithoutDeviceIsSaidAtOnce_data();
    void nameWithoutDeviceIsSaidAtOnce();
#ifdef OSTRAND_UDEV_FIXTURES
    void dialogFollowsTheCable();
#endif
};

void TstPortSettings::storeRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("COM name") << "COM3";
    QTest::newRow("device path") << "/dev/ttyUSB0";
    QTest::newRow("empty") << "";
    QTest::newRow("comma and blanks") << " COM1, COM2 ";
    QTest::newRow("Cyrillic") << "Порт №1";
}

void TstPortSettings::storeRoundTrip() {
    QFETCH(QString, name);
    RemoveSettings();
    Window w;
    w->ChosenPort.setName(name);
    w->SaveSettings();
    QCOMPARE(w.Log().mid(1), (QStringList{"Сохранение конфигурации...", "  настройки порта;",
                                          "Сохранение конфигурации завершено."}));
    QVERIFY(QFile::exists(SettingsFile()));

    w->ChosenPort.setName("COM9");
    w->LoadSettings();
    QCOMPARE(w->ChosenPort.name(), name);
    QCOMPARE(w.Log().mid(4), (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                                          "Загрузка конфигурации завершена."}));

    // The next run finds it too.
    Window next;
    next->LoadSettings();
    QCOMPARE(next->ChosenPort.name(), name);
}

void TstPortSettings::loadWithoutStoredValue() {
    WriteSettings("[General]\nOther=1\n");
    Window w;
    w->ChosenPort.setName("COM5");
    w->LoadSettings();
    QCOMPARE(w->ChosenPort.name(), QString("COM5"));
    QCOMPARE(w.Log().mid(1), (QStringList{"Загрузка конфигурации...", "Загрузка конфигурации завершена."}));
}

void TstPortSettings::noFallbackStores_data() {
    QTest::addColumn<bool>("systemWide");
    QTest::addColumn<QString>("file");
    QTest::newRow("system-wide store") << true << "Velmora/Ostrand.conf";
    QTest::newRow("system-wide organisation store") << true << "Velmora.conf";
    QTest::newRow("user's organisation store") << false << "Velmora.conf";
}

// Only the user's own store names the port: a store shared by the machine or by the organisation's
// programs never supplies one the user did not choose.
void TstPortSettings::noFallbackStores() {
    QFETCH(bool, systemWide);
    QFETCH(QString, file);
    RemoveSettings();
    const QString folder = systemWide ? SystemSettingsFolder() : qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString path = QDir(folder).filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const auto removeStore = qScopeGuard([&] { QFile::remove(path); });
    {
        QFile store(path);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("[General]\nComPort=COM9\n");
    }

    Window w;
    w->LoadSettings();
    QCOMPARE(w->ChosenPort.name(), QString());
    QCOMPARE(w.Log().mid(1), (QStringList{"Загрузка конфигурации...", "Загрузка конфигурации завершена."}));
}

void TstPortSettings::damagedStore_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("errorBox");

    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage.append(char((i * 37 + 11) & 0xFF));
    QTest::newRow("binary garbage") << garbage << false << false;
    QTest::newRow("unclosed section") << QByteArray("[General\nComPort=\"COM1\n\\") << false << false;
    QTest::newRow("store is a folder") << QByteArray() << true << false;
    QTest::newRow("value is a point") << QByteArray("[General]\nComPort=@Point(1 2)\n") << false << true;
    QTest::newRow("value is a list") << QByteArray("[General]\nComPort=COM1, COM2\n") << false << true;
}

// The start-up sequence over a store it cannot use: no crash; a value of the wrong kind goes to the error
// box and ends the sequence there.
void TstPortSettings::damagedStore() {
    QFETCH(QByteArray, content);
    QFETCH(bool, isFolder);
    QFETCH(bool, errorBox);
    if (isFolder) {
        RemoveSettings();
        QVERIFY(QDir().mkpath(SettingsFile()));
    } else {
        WriteSettings(content);
    }
    Window w;
    w->show();
    w->CatchUp();
    QCOMPARE(w.Log().mid(1, 1), QStringList{"Загрузка конфигурации..."});
    if (errorBox) {
        QCOMPARE(ErrorBoxTexts().size(), 1);
        QVERIFY(ErrorBoxTexts().first().contains("ComPort"));
        QCOMPARE(w.Log().size(), 2);
    } else {
        QCOMPARE(ErrorBoxTexts(), QStringList());
        QVERIFY(w.Log().contains("Загрузка конфигурации завершена."));
        QVERIFY(w.Log().contains("Открытие портa связи:"));
    }
    RemoveSettings();
}

void TstPortSettings::saveFailureStopsTheCommand() {
    RemoveSettings();
    QVERIFY(QDir().mkpath(SettingsFile())); // a folder where the store's file belongs cannot be written
    Window w;
    w->show();
    const auto answer =
        modal::ClickButton(QStringLiteral("Сохранить"), [&](QWidget*) { w.PortBox()->setEditText("COM4"); });
    w->N5->trigger();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(ErrorBoxTexts().size(), 1);
    QVERIFY(!ErrorBoxTexts().first().isEmpty());
    QCOMPARE(w.Log().last(), QString("Сохранение конфигурации..."));

    // Once the store is usable again, what it holds is loaded, not the name that failed to be written.
    WriteSettings("[General]\nComPort=COM7\n");
    Window next;
    next->LoadSettings();
    QCOMPARE(next->ChosenPort.name(), QString("COM7"));
    RemoveSettings();
}

void TstPortSettings::probeLeavesTextAndListsWhatOpens() {
    WriteSettings("[General]\nComPort=COM12\n");
    Window w;
    w->show();
    w->CatchUp();
    const int before = int(w.Log().size());
    QString shownText;
    QStringList shownItems;
    const auto answer = modal::ClickButton(QStringLiteral("Выйти"), [&](QWidget*) {
        shownText = w.PortBox()->currentText();
        for (int i = 0; i < w.PortBox()->count(); ++i)
            shownItems << w.PortBox()->itemData(i).toString(); // the name behind an adapter's label
    });
    w->N5Click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(shownText, QString("COM12"));

    // Between the probe's first and last lines, exactly one line per port offered, in the list's order.
    const QStringList log = w.Log().mid(before);
    const int end = int(log.indexOf("Поиск портов завершен."));
    QCOMPARE(log.first(), QString("Поиск доступных портов:"));
    QVERIFY(end > 0);
    QStringList found;
    for (const QString& line : log.mid(1, end - 1)) {
        QVERIFY2(line.startsWith("  найден порт: ") && line.endsWith(';'), qPrintable(line));
        found << line.mid(15).chopped(1);
    }
    QCOMPARE(shownItems, found);
    // The probe leaves every port closed; the stored name is then tried again.
    QCOMPARE(log.mid(end + 1), (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                                            "Загрузка конфигурации завершена.",
                                            "Открытие портa связи:", "Порт связи не может быть открыт."}));
}

void TstPortSettings::probeListsThePortsThatOpen_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("firstHeldElsewhere");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("COM1 and COM3 free") << QString() << false << QStringList{"COM1", "COM3"};
    QTest::newRow("COM1 held by another program") << QString() << true << QStringList{"COM3"};
    // The probe closes the link's port first, so it finds that one too.
    QTest::newRow("COM1 held by the link") << "COM1" << false << QStringList{"COM1", "COM3"};
}

// COM1 and COM3 stand for two free pseudo-terminals: the probe offers exactly the ones that open, in
// order, logs one line for each, and leaves every port it opened closed while the dialog shows.
void TstPortSettings::probeListsThePortsThatOpen() {
    QFETCH(QString, stored);
    QFETCH(bool, firstHeldElsewhere);
    QFETCH(QStringList, found);
    PseudoTerminal first, third;
    QVERIFY(!first.SlavePath().isEmpty() && !third.SlavePath().isEmpty());
    RemoveComPorts();
    const auto removePorts = qScopeGuard(RemoveComPorts);
    QVERIFY(LinkComPort(1, first.SlavePath()));
    QVERIFY(LinkComPort(3, third.SlavePath()));
    if (stored.isEmpty())
        RemoveSettings();
    else
        WriteSettings("[General]\nComPort=" + stored.toUtf8() + "\n");
    QSerialPort otherProgram(first.SlavePath());
    if (firstHeldElsewhere)
        QVERIFY(otherProgram.open(QIODevice::ReadWrite));

    Window w;
    w->show();
    w->CatchUp();
    QCOMPARE(engine_access::PortOpen(w->engine), !stored.isEmpty());
    const int before = int(w.Log().size());
    QStringList listed;
    bool openWhileShown = true;
    const auto answer = modal::ClickButton(QStringLiteral("Выйти"), [&](QWidget*) {
        listed = ComItems(w.PortBox());
        openWhileShown = engine_access::PortOpen(w->engine);
    });
    w->N5Click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(listed, found);
    QVERIFY(!openWhileShown);

    QStringList expected{"Поиск доступных портов:"};
    for (const QString& name : found)
        expected << QStringLiteral("  найден порт: %1;").arg(name);
    expected << "Поиск портов завершен.";
    QStringList probe = w.Log().mid(before);
    // A reading under way (the start-up one, waiting for a poll) is cut first: the probe takes its port.
    const qsizetype start = probe.indexOf("Поиск доступных портов:");
    QCOMPARE(start > 0, !stored.isEmpty());
    if (start > 0)
        QCOMPARE(probe.first(), QString("Порт связи закрыт во время операции, операция прервана!"));
    probe = probe.mid(start, probe.indexOf("Поиск портов завершен.") + 1 - start);
    // USB adapters of the machine come after the COM ports.
    probe.removeIf([](const QString& line) {
        return line.startsWith("  найден порт: ") && !line.startsWith("  найден порт: COM");
    });
    QCOMPARE(probe, expected);
}

// The probe takes the link's own port: the job on it ends with its line and the one waiting behind it is
// cancelled, so nothing of them goes to the port opened after the dialog. That port is opened again by the
// start-up sequence, and RTS goes up with that open, not in the probe.
void TstPortSettings::probeEndsTheJobsAndRaisesNoRts() {
    PseudoTerminal modem;
    RemoveComPorts();
    const auto removePorts = qScopeGuard(RemoveComPorts);
    QVERIFY(LinkComPort(1, modem.SlavePath()));
    WriteSettings("[General]\nComPort=COM1\n");
    Window w;
    engine_access::JobWatch watch(w->engine);
    w->show();
    w->CatchUp();
    QVERIFY(engine_access::PortOpen(w->engine));
    QVERIFY(engine_access::RtsRequested(w->engine));
    w->ToolButton1Click(); // nobody polls: the start-up reading runs on, the refresh waits behind it
    w->CatchUp();

    QList<int> queuedWhileShown{-1};
    bool openWhileShown = true;
    bool rtsWhileShown = true;
    const auto answer = modal::ClickButton(QStringLiteral("Выйти"), [&](QWidget*) {
        queuedWhileShown = engine_access::QueueTypes(w->engine);
        openWhileShown = engine_access::PortOpen(w->engine);
        rtsWhileShown = engine_access::RtsRequested(w->engine);
    });
    const int before = int(w.Log().size());
    w->N5Click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(queuedWhileShown, QList<int>{});
    QVERIFY(!openWhileShown);
    QVERIFY(!rtsWhileShown);
    QCOMPARE(watch.ends(), (QList<JobEnd>{JobEnd::Interrupted, JobEnd::Cancelled}));

    QCOMPARE(engine_access::QueueTypes(w->engine), QList<int>{});
    QVERIFY(engine_access::PortOpen(w->engine));
    QVERIFY(engine_access::RtsRequested(w->engine));
    const QStringList log = w.Log().mid(before);
    QCOMPARE(log.mid(0, 2), (QStringList{"Порт связи закрыт во время операции, операция прервана!",
                                         "Закрытие порта связи"}));
    QVERIFY(log.contains("Ожидавшие операции отменены (1)!"));
    QCOMPARE(log.last(), QString("Порт связи открыт. (COM1)"));
}

void TstPortSettings::dialogResultDecidesThePortOpened_data() {
    QTest::addColumn<QString>("button"); // empty: the dialog's close box
    QTest::addColumn<bool>("stored");
    // Which port opens after the dialog, and which one the store then holds: "stored", "chosen" or none.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("Выйти reopens the stored port") << "Выйти" << true << "stored"
                                                   << "stored";
    QTest::newRow("the close box reopens the stored port") << "" << true << "stored"
                                                           << "stored";
    QTest::newRow("Сохранить opens and stores the chosen one") << "Сохранить" << true << "chosen"
                                                               << "chosen";
    // Nothing stored to load back: the name left in the dialog is the one in use, though not stored.
    QTest::newRow("Выйти with none stored opens the chosen one") << "Выйти" << false << "chosen"
                                                                 << "";
}

void TstPortSettings::dialogResultDecidesThePortOpened() {
    QFETCH(QString, button);
    QFETCH(bool, stored);
    QFETCH(QString, opened);
    QFETCH(QString, storedAfter);
    PseudoTerminal storedPort, chosen;
    const auto path = [&](const QString& which) {
        return which == "stored"   ? storedPort.SlavePath()
               : which == "chosen" ? chosen.SlavePath()
                                   : QString();
    };
    if (stored)
        WriteSettings("[General]\nComPort=" + storedPort.SlavePath().toUtf8() + "\n");
    else
        RemoveSettings();
    Window w;
    w->show();
    w->CatchUp();
    QCOMPARE(engine_access::PortOpen(w->engine), stored);

    const auto typeChosen = [&](QWidget*) { w.PortBox()->setEditText(chosen.SlavePath()); };
    std::shared_ptr<modal::Answer> answer;
    if (button.isEmpty()) {
        answer = modal::WhenModal([&](QWidget* dialog) {
            typeChosen(dialog);
            dialog->close();
        });
    } else {
        answer = modal::ClickButton(button, typeChosen);
    }
    w->N5Click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(w.Log().last(), QString("Порт связи открыт. (%1)").arg(path(opened)));
    QVERIFY(engine_access::PortOpen(w->engine));
    QVERIFY(engine_access::RtsRequested(w->engine));
    QCOMPARE(w->ChosenPort.name(), path(opened));
    QSettings store(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(store.value("ComPort").toString(), path(storedAfter));
}

void TstPortSettings::nameWithoutDeviceIsSaidAtOnce_data() {
    QTest::addColumn<QString>("typed"); // %PTY%: a pseudo-terminal's name
    QTest::addColumn<QString>("said");  // %COM%: the test's folder of COM devices
    QTest::newRow("a device that is there") << "%PTY%"
                                            << "";
    QTest::newRow("no such device") << "/dev/ostrand-no-such-port"
                                    << "Такого устройства нет: /dev/ostrand-no-such-port";
    QTest::newRow("a COM name with nothing behind it") << "COM7"
                                                       << "Такого устройства нет: %COM%/COM7";
    QTest::newRow("nothing typed") << ""
                                   << "";
}

// While the name is typed, the dialog says when no device has it: the user learns before saving.
void TstPortSettings::nameWithoutDeviceIsSaidAtOnce() {
    QFETCH(QString, typed);
    QFETCH(QString, said);
    PseudoTerminal pty;
    RemoveComPorts();
    Window w;
    QComboBox* name = w.PortBox();
    name->setEditText(QStringLiteral("x"));
    name->clearEditText();
    QTest::keyClicks(name->lineEdit(), typed.replace("%PTY%", pty.SlavePath()));
    QCOMPARE(name->currentText(), typed);
    QCOMPARE(w->ComCFGForm->Label2->text(), said.replace("%COM%", ComFolder()));
}

#ifdef OSTRAND_UDEV_FIXTURES
// With adapters plugged and pulled in udev's mock while the dialog is open: the adapter the probe found and
// the one plugged in are listed by label, the one pulled out leaves the list, the text stays the stored name
// throughout; the adapter picked is stored by its stable name, and that name is what opens.
void TstPortSettings::dialogFollowsTheCable() {
    const QString ftdiLabel = QStringLiteral("FTDI FT232R USB UART (A10K3Z) — ttyUSB0");
    const QString cpLabel =
        QStringLiteral("Silicon Labs CP2102 USB to UART Bridge Controller (0001) — ttyUSB1");
    const QString cpById = QStringLiteral(
        "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0");
    QVERIFY2(MockAdapters::Preloaded(), "run under CTest, which preloads libumockdev-preload");
    PseudoTerminal ftdiLine, cpLine;
    MockAdapters mock;
    const MockAdapter ftdi = mock.Plug("ftdi-ft232r.umockdev", {}, ftdiLine.SlavePath());
    RemoveComPorts();
    WriteSettings("[General]\nComPort=COM12\n");
    Window w;
    w->show();
    w->CatchUp();

    QStringList atOpen, plugged, pulled, texts;
    QString picked;
    const auto answer = modal::ClickButton(QStringLiteral("Сохранить"), [&](QWidget*) {
        QComboBox* list = w.PortBox();
        atOpen = Labels(list);
        texts << list->currentText();
        mock.Plug("cp2102.umockdev", {}, cpLine.SlavePath());
        QTRY_VERIFY(Labels(list).contains(cpLabel));
        plugged = Labels(list);
        texts << list->currentText();
        mock.Unplug(ftdi);
        QTRY_VERIFY(!Labels(list).contains(ftdiLabel));
        pulled = Labels(list);
        texts << list->currentText();
        Pick(list, list->findText(cpLabel));
        picked = list->currentText();
    });
    w->N5Click();
    w->CatchUp();
    QVERIFY(answer->answered);
    QCOMPARE(atOpen, QStringList{ftdiLabel});
    QCOMPARE(plugged, (QStringList{ftdiLabel, cpLabel}));
    QCOMPARE(pulled, QStringList{cpLabel});
    QCOMPARE(texts, (QStringList{"COM12", "COM12", "COM12"}));
    QCOMPARE(picked, cpById);
    QSettings store(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(store.value("ComPort").toString(), cpById);
    QCOMPARE(w.Log().last(), QStringLiteral("Порт связи открыт. (%1)").arg(cpById));
    QVERIFY(cpLine.IsSlaveOpen());
    QVERIFY(!ftdiLine.IsSlaveOpen());
}
#endif

int main(int argc, char** argv) {
    return RunWindowTest<TstPortSettings>(argc, argv);
}

#include "tst_port_settings.moc"
