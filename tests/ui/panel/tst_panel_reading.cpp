// What the window writes as a panel's constants is that panel's own reading, end to end on simulated
// modems: after the settings dialog the panel is read again before a save can write the time zone; a
// second panel never receives the first one's identifier; plans moved by a removal or an erase go back to
// their files by name, or to none, in the same job unless the user switched that off; a plan the user did
// not change blocks no save, and an unusual time zone is written only when the user says Yes.
#include "link/text_1251.h"
#include "service/backup_setting.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "support/sim_process.h"
#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/vzEdit.h"
#include "ui/window/window_fixture.h"

#include <QAction>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int JobTimeoutMs = 60000;
// The modem's first poll comes this long after the port opens: a save asked right after the settings
// dialog meets a panel not yet read.
const QStringList SlowFirstPoll{"--poll-ms", "500"};

// A modem's memory file: the demo panel with its identifier and time-zone offset replaced. The offset is
// far from any PC's, so a save that wrote the PC's zone could not pass for one that wrote the panel's.
QString PanelState(const QTemporaryDir& dir, const QString& name, const QString& identifier, int zone,
                   int plan1 = 1) {
    SimProcess demo;
    if (!demo.start() || demo.stop() != 0)
        return {};
    QJsonObject state = demo.state();
    QByteArray c = SimState::Constants(state);
    const QByteArray id = ToWin1251(identifier);
    c[0] = char(id.size());
    c.replace(1, 20, id.leftJustified(20, '\0'));
    c[22] = char(zone & 0xFF);
    c[23] = char((zone >> 8) & 0xFF);
    c[25] = char(plan1);
    state.insert("constants", QString::fromLatin1(c.toHex()));
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QJsonDocument(state).toJson());
    return path;
}

int ZoneOf(const QByteArray& constants) {
    return int(std::int16_t(std::uint8_t(constants[22]) | (std::uint8_t(constants[23]) << 8)));
}

QString IdentifierOf(const QByteArray& constants) {
    const QByteArray id = constants.mid(1, std::uint8_t(constants[0]));
    return FromWin1251({reinterpret_cast<const std::uint8_t*>(id.constData()), std::size_t(id.size())});
}

// A Yes/No box on screen, such as the question that once followed a job that moved the plans.
bool QuestionShown() {
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->isVisible(); });
}

// Commands of the window's first reading of the demo panel: the count, each file's row, the free space and
// the constants.
int DemoReadingCommands() {
    SimProcess demo;
    if (!demo.start() || demo.stop() != 0)
        return -1;
    return 3 + int(SimState::Files(demo.state()).size());
}

int PlanByte(const QByteArray& constants, int plan) {
    return std::uint8_t(constants[24 + plan]);
}

// The window on a stored port, started as the program starts it.
struct Bench {
    Window w;
    engine_access::JobWatch watch{w->engine};
    void start(const QString& port, const QByteArray& settings = {}) {
        WriteSettings("[General]\nComPort=" + port.toUtf8() + "\n" + settings);
        w->FormShow();
    }
    bool waitDone(int count) {
        const bool done = watch.WaitForDone(count, JobTimeoutMs);
        w->CatchUp();
        return done;
    }
    // The settings dialog, left with `button` after `before` ran in it.
    void settings(const QString& button, std::function<void(QWidget*)> before = {}) {
        const auto answer = modal::ClickButton(button, std::move(before));
        w->N5Click();
        QVERIFY(answer->answered);
    }
};

} // namespace

class TstPanelReading : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveSettings(); }

    void saveAfterTheSettingsDialog_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Выйти") << QStringLiteral("Выйти");
        QTest::newRow("Сохранить") << QStringLiteral("Сохранить");
    }
    // The dialog puts the PC's zone into the box; the panel is read again, and only then can a save go,
    // with the panel's zone.
    void saveAfterTheSettingsDialog() {
        QFETCH(QString, button);
        QTemporaryDir dir;
        const int panelZone = -613;
        const QString state = PanelState(dir, "panel.json", QStringLiteral("ПУЛЬТ-З"), panelZone);
        QVERIFY(!state.isEmpty());
        SimProcess sim(QStringList{"--state", state} + SlowFirstPoll);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), panelZone);

        b.settings(button);
        b.w->CatchUp();
        QVERIFY(b.w->Constants->Edit1->text().isEmpty());
        QVERIFY(b.w->Constants->vzIntEdit1->Value() != panelZone); // the PC's zone, until the panel is read
        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        b.w->CatchUp();
        QCOMPARE(b.w.Log().mid(before.size()).filter(Texts::ConstantsNotRead()).size(), 1);

        QVERIFY(b.waitDone(2));
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), panelZone);
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ПУЛЬТ-З"));
        b.w->Constants->vzIntEdit2->SetValue(7);
        b.w->N9->trigger();
        QVERIFY(b.waitDone(3));
        QCOMPARE(sim.stop(), 0);
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(ZoneOf(constants), panelZone);
        QCOMPARE(int(std::int8_t(constants[21])), 7);
        QCOMPARE(b.watch.count(JobEnd::Done), 3);
    }

    // Switching to a second panel leaves nothing of the first on screen and writes nothing of it there.
    void portSwitchToAnotherPanel() {
        QTemporaryDir dir;
        const QString first = PanelState(dir, "first.json", QStringLiteral("ПЕРВЫЙ"), 120);
        const QString second = PanelState(dir, "second.json", QStringLiteral("ВТОРОЙ"), 300);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        SimProcess simA({"--state", first});
        SimProcess simB(QStringList{"--state", second} + SlowFirstPoll);
        QVERIFY2(simA.start() && simB.start(), qPrintable(simA.error() + simB.error()));
        Bench b;
        b.start(simA.slavePath());
        QVERIFY(b.waitDone(1));
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ПЕРВЫЙ"));

        const QString portB = simB.slavePath();
        b.settings(QStringLiteral("Сохранить"), [&](QWidget*) { b.w.PortBox()->setEditText(portB); });
        b.w->CatchUp();
        QVERIFY(b.w->Constants->Edit1->text().isEmpty());
        QCOMPARE(b.w->Constants->ComboBox2->count(), 0);
        QCOMPARE(b.w->Constants->ComboBox3->count(), 0);
        // Asked before the second panel is read: nothing goes to it.
        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        b.w->CatchUp();
        QCOMPARE(b.w.Log().mid(before.size()).filter(Texts::ConstantsNotRead()).size(), 1);

        QVERIFY(b.waitDone(2));
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ВТОРОЙ"));
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), 300);
        b.w->Constants->vzIntEdit2->SetValue(-9);
        b.w->N9->trigger();
        QVERIFY(b.waitDone(3));
        QCOMPARE(simA.stop(), 0);
        QCOMPARE(simB.stop(), 0);
        QCOMPARE(IdentifierOf(SimState::Constants(simA.state())), QStringLiteral("ПЕРВЫЙ"));
        const QByteArray constantsB = SimState::Constants(simB.state());
        QCOMPARE(IdentifierOf(constantsB), QStringLiteral("ВТОРОЙ"));
        QCOMPARE(ZoneOf(constantsB), 300);
        QCOMPARE(int(std::int8_t(constantsB[21])), -9);
        QCOMPARE(b.watch.ends().size(), 3); // two readings and one save
    }

    // The cable moves from panel A to panel B while the window shows A: a save of what the window shows is
    // refused with the engine's one line naming both, nothing reaches either panel, and the window then
    // shows B as the engine read it.
    void saveAfterTheCableMoved() {
        const int reading = DemoReadingCommands();
        QVERIFY(reading > 3);
        QTemporaryDir dir;
        const QString stateB = dir.filePath("b.json");
        SimProcess sim({"--swap-after", QString::number(reading), "--state-b", stateB});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ПУЛЬТ-7"));

        b.w->Constants->vzIntEdit2->SetValue(5);
        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        QVERIFY(b.watch.WaitForEnds(2, JobTimeoutMs));
        b.w->CatchUp();
        QCOMPARE(b.watch.ends().last(), JobEnd::OtherPanel);
        const QString line = QStringLiteral("к порту подключен другой пульт: «ПУЛЬТ-9», а не «ПУЛЬТ-7»");
        // The log as the user reads it, for whoever looks at a run.
        qInfo().noquote() << "window log:\n" + b.w.Log().join(QLatin1Char('\n'));
        QCOMPARE(b.w.Log().mid(before.size()).filter(line).size(), 1);
        QCOMPARE(b.w->Constants->Edit1->text(), QStringLiteral("ПУЛЬТ-9"));
        QVERIFY(b.w->ShownPanel().has_value());
        QCOMPARE(b.w->ShownPanel()->identifier(), QStringLiteral("ПУЛЬТ-9"));

        QCOMPARE(sim.stop(), 0);
        const QJsonObject panels = sim.stats()["panels"].toObject();
        QCOMPARE(panels["A"].toObject()["changes"].toObject(), QJsonObject());
        QCOMPARE(panels["B"].toObject()["changes"].toObject(), QJsonObject());
        QFile b2(stateB);
        QVERIFY(b2.open(QIODevice::ReadOnly));
        QCOMPARE(IdentifierOf(SimState::Constants(QJsonDocument::fromJson(b2.readAll()).object())),
                 QStringLiteral("ПУЛЬТ-9"));
    }

    // A refresh cut off after the file count empties the plan choosers: the constants count as unread, and
    // a save is refused instead of writing "no plan" over both annual plans.
    void saveAfterACutRefresh() {
        const int reading = DemoReadingCommands();
        QVERIFY(reading > 3);
        // The second reading's count and one file's row, then the line goes down.
        SimProcess sim({"--hangup-after", QString::number(reading + 2)});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QVERIFY(b.w->ShownPanel().has_value());
        b.w->ToolButton1Click();
        QVERIFY(b.watch.WaitForEnds(2, JobTimeoutMs));
        b.w->CatchUp();
        QVERIFY(b.watch.results().last().readingCut);
        QVERIFY(!b.w->ShownPanel().has_value());

        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        b.w->CatchUp();
        QCOMPARE(b.w.Log().mid(before.size()).filter(Texts::ConstantsNotRead()).size(), 1);
        QVERIFY(sim.waitForExit() != -1);
        QVERIFY(sim.stats().contains("commands"));
        QCOMPARE(sim.stats()["commands"].toObject()["WriteConstants"].toInt(), 0);
    }

    // Removing file 1 moves both plans. By default the removal points plan 1 back at its year plan by name
    // and plan 2, whose timer plan is gone, at none, in the same job, and says so in one line; switched off
    // in Настройка, the numbers stay as the panel holds them. No question follows either way.
    void removalKeepsThePlans_data() {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<int>("plan2");
        QTest::newRow("plans follow their files") << true << 0 << 255;
        QTest::newRow("switched off: numbers as they were") << false << 1 << 0;
    }
    void removalKeepsThePlans() {
        QFETCH(bool, follow);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QVERIFY(b.w->PlansFollowItem->isChecked());
        if (!follow)
            b.w->PlansFollowItem->trigger(); // the menu item, stored like the backup switch
        QCOMPARE(PlansFollowFilesEnabled(), follow);
        QCOMPARE(b.w->Constants->ComboBox2->currentIndex(), 1);
        // Edits under way are not written: the panel's own reading is.
        b.w->Constants->Edit1->setText(QStringLiteral("ПРАВКА"));
        b.w->Files->StringGrid1->setCurrentCell(1, 1);
        b.w->StringGrid1DblClick();
        QVERIFY(b.waitDone(2));
        const QString year = QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1");
        const QString timer = QStringLiteral("ЛЮМИРА ТАЙМЕР-2.T2S");
        const QStringList log = b.w.Log();
        QCOMPARE(log.contains(Texts::PlanRepointed(1, year, 0) + QLatin1Char(' ') +
                              Texts::PlanRepointed(2, timer, -1)),
                 follow);
        QCOMPARE(log.contains(Texts::PlanMoved(1, year, 1, QStringLiteral("ПЕРЕКРЕСТОК 14.K0"))), !follow);
        QCOMPARE(b.w->Constants->ComboBox2->currentIndex(), plan1);
        QCOMPARE(b.w->Constants->ComboBox3->currentText(),
                 follow ? QStringLiteral("нет") : b.w->Constants->ComboBox3->itemText(0));
        QVERIFY(!QuestionShown());
        QCOMPARE(sim.stop(), 0);
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(PlanByte(constants, 1), plan1);
        QCOMPARE(PlanByte(constants, 2), plan2);
        QCOMPARE(IdentifierOf(constants), QStringLiteral("ПУЛЬТ-7"));
        QCOMPARE(b.watch.count(JobEnd::Done), 2);
    }

    // After "Стереть все" no plan names a number with no file behind it, and nothing asks to point plans
    // at files that are gone. Switched off, the numbers stay: the choosers show them as numbers with no
    // file, and a save that leaves them writes them back as they are.
    void eraseLeavesNoPlan_data() {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("shown1");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<int>("plan2");
        QTest::newRow("plans follow their files") << true << "нет" << 255 << 255;
        QTest::newRow("switched off") << false << "файл №2 (в пульте его нет)" << 1 << 0;
    }
    void eraseLeavesNoPlan() {
        QFETCH(bool, follow);
        QFETCH(QString, shown1);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath(), follow ? QByteArray() : QByteArray("PlansFollowFiles=false\n"));
        QVERIFY(b.waitDone(1));
        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        b.w->N8->trigger();
        QVERIFY(yes->answered);
        QVERIFY(b.waitDone(2));
        QVERIFY(!QuestionShown());
        QCOMPARE(b.w->Constants->ComboBox2->currentText(), shown1);
        b.w->Constants->vzIntEdit1->SetValue(240);
        b.w->N9->trigger();
        QVERIFY(b.waitDone(3));
        QCOMPARE(sim.stop(), 0);
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(ZoneOf(constants), 240);
        QCOMPARE(PlanByte(constants, 1), plan1);
        QCOMPARE(PlanByte(constants, 2), plan2);
    }

    // A plan already on a file that is no annual plan does not stop a change of the time zone; an offset
    // no zone has is written only after Yes.
    void savesThatOnceFailed() {
        QTemporaryDir dir;
        const QString state = PanelState(dir, "panel.json", QStringLiteral("ПУЛЬТ-7"), 180, 2);
        SimProcess sim({"--state", state});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QCOMPARE(b.w->Constants->ComboBox2->currentText(), QStringLiteral("ПЕРЕКРЕСТОК 14.K0"));
        b.w->Constants->vzIntEdit1->SetValue(240);
        b.w->N9->trigger();
        QVERIFY(b.waitDone(2));
        QCOMPARE(b.w->Constants->vzIntEdit1->Value(), 240);

        b.w->Constants->vzIntEdit1->selectAll();
        QTest::keyClicks(b.w->Constants->vzIntEdit1, "20000");
        auto yes = modal::ClickButton(QStringLiteral("&Yes"));
        b.w->N9->trigger();
        QVERIFY(yes->answered);
        QCOMPARE(yes->text, Texts::ConstantsQuestion({Texts::TimeZoneUnlikely(20000)}));
        QVERIFY(b.waitDone(3));
        QCOMPARE(sim.stop(), 0);
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(ZoneOf(constants), 20000);
        QCOMPARE(PlanByte(constants, 1), 2);
        QCOMPARE(b.watch.count(JobEnd::Done), 3);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstPanelReading>(argc, argv);
}
#include "tst_panel_reading.moc"
