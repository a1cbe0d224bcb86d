// The stored port name, the port probe and the settings command.
#include "support/modal.h"
#include "window_fixture.h"

#include <QAction>
#include <QSettings>

// Drives the main window through saving and loading the port name, searching for ports and the
// settings command, and judges it by the log, the error box and the settings file. The tests first
// put the store into a known state, because the file outlives a window and would leak into the
// next test. Showing the window runs the start-up sequence, which loads the settings and then
// opens the port. Calling SaveSettings or LoadSettings on a hidden window exercises that step
// alone. Log comparisons often start at index 1, behind a line the new window already holds.
class TstPortSettings : public QObject {
    Q_OBJECT
private slots:
    void storeRoundTrip_data();
    void storeRoundTrip();
    void loadWithoutStoredValue();
    void damagedStore_data();
    void damagedStore();
    void saveFailureStopsTheCommand();
    void probeLeavesTextAndListsWhatOpens();
    void dialogResultDecidesThePortOpened_data();
    void dialogResultDecidesThePortOpened();
};

void TstPortSettings::storeRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("COM name") << "COM3";
    QTest::newRow("device path") << "/dev/ttyUSB0";
    QTest::newRow("empty") << "";
    // In an INI file an unquoted comma separates list items and outer blanks are dropped, so this
    // name survives only if it is written quoted.
    QTest::newRow("comma and blanks") << " COM1, COM2 ";
    QTest::newRow("Cyrillic") << "Порт №1";
}

void TstPortSettings::storeRoundTrip() {
    QFETCH(QString, name);
    RemoveSettings();
    Window w;
    w.PortName()->setEditText(name);
    w->SaveSettings();
    QCOMPARE(w.Log().mid(1), (QStringList{"Сохранение конфигурации...", "  настройки порта;",
                                          "Сохранение конфигурации завершено."}));
    QVERIFY(QFile::exists(SettingsFile()));

    // A different text first, or the comparison below would pass even if LoadSettings did nothing.
    w.PortName()->setEditText("COM9");
    w->LoadSettings();
    QCOMPARE(w.PortName()->currentText(), name);
    QCOMPARE(w.Log().mid(4), (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                                          "Загрузка конфигурации завершена."}));

    // The next run finds it too.
    Window next;
    next->LoadSettings();
    QCOMPARE(next.PortName()->currentText(), name);
}

void TstPortSettings::loadWithoutStoredValue() {
    // The store is readable but has no ComPort key. The text in the box must then stay, and the
    // log has no port line between its first and last.
    WriteSettings("[General]\nOther=1\n");
    Window w;
    w.PortName()->setEditText("COM5");
    w->LoadSettings();
    QCOMPARE(w.PortName()->currentText(), QString("COM5"));
    QCOMPARE(w.Log().mid(1), (QStringList{"Загрузка конфигурации...", "Загрузка конфигурации завершена."}));
}

void TstPortSettings::damagedStore_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("errorBox");

    QByteArray garbage;
    // The step 37 is odd, so 256 consecutive values of i give every byte value once and the 512
    // bytes hold each twice, zero and line breaks included. The sequence begins 11, 48, 85 and is
    // the same on every run.
    for (int i = 0; i < 512; ++i)
        garbage.append(char((i * 37 + 11) & 0xFF));
    QTest::newRow("binary garbage") << garbage << false << false;
    QTest::newRow("unclosed section") << QByteArray("[General\nComPort=\"COM1\n\\") << false << false;
    QTest::newRow("store is a folder") << QByteArray() << true << false;
    // QSettings reads @Point(1 2) back as a QPoint and, in the next row, the unquoted comma as a
    // string list. Neither is the plain string a port name needs, so both rows expect the error
    // box.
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
        // A settings file left at this path would make mkpath fail, so it goes first.
        RemoveSettings();
        QVERIFY(QDir().mkpath(SettingsFile()));
    } else {
        WriteSettings(content);
    }
    Window w;
    w->show();
    QCOMPARE(w.Log().mid(1, 1), QStringList{"Загрузка конфигурации..."});
    if (errorBox) {
        QCOMPARE(ErrorBoxTexts().size(), 1);
        QVERIFY(ErrorBoxTexts().first().contains("ComPort"));
        // The initial line and the start of loading: neither the end of loading nor the opening of
        // the port may follow.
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
    // The answer is prepared before the command is triggered, because the dialog is modal and the
    // trigger does not return until it is closed.
    const auto answer =
        modal::ClickButton(QStringLiteral("Сохранить"), [&](QWidget*) { w.PortName()->setEditText("COM4"); });
    w->N5->trigger();
    QVERIFY(answer->answered);
    // Start-up over a folder reports no error, as damagedStore checks, so this one text comes from
    // the failed save.
    QCOMPARE(ErrorBoxTexts().size(), 1);
    QVERIFY(!ErrorBoxTexts().first().isEmpty());
    QCOMPARE(w.Log().last(), QString("Сохранение конфигурации..."));

    // Once the store is usable again, what it holds is loaded, not the name that failed to be written.
    WriteSettings("[General]\nComPort=COM7\n");
    Window next;
    next->LoadSettings();
    QCOMPARE(next.PortName()->currentText(), QString("COM7"));
    RemoveSettings();
}

void TstPortSettings::probeLeavesTextAndListsWhatOpens() {
    WriteSettings("[General]\nComPort=COM12\n");
    Window w;
    w->show();
    // Start-up has already logged its own lines; counting them lets the search's lines be cut out
    // later.
    const int before = int(w.Log().size());
    QString shownText;
    QStringList shownItems;
    // The box is read while the dialog is open, since closing it with this button loads the
    // settings again.
    const auto answer = modal::ClickButton(QStringLiteral("Выйти"), [&](QWidget*) {
        shownText = w.PortName()->currentText();
        for (int i = 0; i < w.PortName()->count(); ++i)
            shownItems << w.PortName()->itemText(i);
    });
    w->N5Click();
    QVERIFY(answer->answered);
    QCOMPARE(shownText, QString("COM12"));

    // Between the probe's first and last lines, exactly one line per port offered, in the list's order.
    const QStringList log = w.Log().mid(before);
    const int end = int(log.indexOf("Поиск портов завершен."));
    QCOMPARE(log.first(), QString("Поиск доступных портов:"));
    // Also catches a missing last line, for which indexOf gives -1.
    QVERIFY(end > 0);
    QStringList found;
    for (const QString& line : log.mid(1, end - 1)) {
        QVERIFY2(line.startsWith("  найден порт: ") && line.endsWith(';'), qPrintable(line));
        // The prefix is 15 characters long, so "  найден порт: COM3;" becomes "COM3;" and then,
        // without its last character, "COM3".
        found << line.mid(15).chopped(1);
    }
    QCOMPARE(shownItems, found);
    // The probe leaves every port closed; the stored name is then tried again.
    QCOMPARE(log.mid(end + 1), (QStringList{"Загрузка конфигурации...", "  настройки порта;",
                                            "Загрузка конфигурации завершена.",
                                            "Открытие портa связи:", "Порт связи не может быть открыт."}));
}

void TstPortSettings::dialogResultDecidesThePortOpened_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chosenOpens");
    QTest::newRow("Выйти reopens the stored port") << "Выйти" << false;
    QTest::newRow("Сохранить opens and stores the chosen one") << "Сохранить" << true;
}

void TstPortSettings::dialogResultDecidesThePortOpened() {
    QFETCH(QString, button);
    QFETCH(bool, chosenOpens);
    Pty stored, chosen;
    // The stored name is the pseudo-terminal's own path, so start-up has a port that really opens
    // and the dialog has something to switch away from.
    WriteSettings("[General]\nComPort=" + stored.Path().toUtf8() + "\n");
    Window w;
    w->show();
    QVERIFY(w->Comm321()->Connected());

    const auto answer =
        modal::ClickButton(button, [&](QWidget*) { w.PortName()->setEditText(chosen.Path()); });
    w->N5Click();
    QVERIFY(answer->answered);
    const QString opened = chosenOpens ? chosen.Path() : stored.Path();
    QCOMPARE(w.Log().last(), QString("Порт связи открыт. (%1)").arg(opened));
    QVERIFY(w->Comm321()->Connected());
    QCOMPARE(w.PortName()->currentText(), opened);
    // The file is read apart from the window: leaving with "Выйти" must not have stored the name
    // typed in the dialog.
    QSettings store(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(store.value("ComPort").toString(), opened);
}

// Written out instead of QTEST_MAIN, because the settings folders must be in the environment
// before the application object exists.
int main(int argc, char** argv) {
    return RunWindowTest<TstPortSettings>(argc, argv);
}

#include "tst_port_settings.moc"
