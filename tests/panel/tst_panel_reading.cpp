// What the window writes as a panel's constants is that panel's own reading, end to end on simulated
// modems: after the settings dialog the panel is read again before a save can write the time zone; a
// second panel never receives the first one's identifier; plans moved by a removal go back to their files
// by name when the user says Yes.
#include "link/text_1251.h"
#include "support/engine_access.h"
#include "support/modal.h"
#include "support/sim_process.h"
#include "texts/user_texts.h"
#include "ui/vzEdit.h"
#include "window/window_fixture.h"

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
QString PanelState(const QTemporaryDir& dir, const QString& name, const QString& identifier, int zone) {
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

// The window on a stored port, started as the program starts it.
struct Bench {
    Window w;
    engine_access::JobWatch watch{w->engine};
    void start(const QString& port) {
        WriteSettings("[General]\nComPort=" + port.toUtf8() + "\n");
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
        QCOMPARE(b.w->vzIntEdit1->Value(), panelZone);

        b.settings(button);
        b.w->CatchUp();
        QVERIFY(b.w->Edit1->text().isEmpty());
        QVERIFY(b.w->vzIntEdit1->Value() != panelZone); // the PC's zone, until the panel is read
        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        b.w->CatchUp();
        QCOMPARE(b.w.Log().mid(before.size()).filter(Texts::ConstantsNotRead()).size(), 1);

        QVERIFY(b.waitDone(2));
        QCOMPARE(b.w->vzIntEdit1->Value(), panelZone);
        QCOMPARE(b.w->Edit1->text(), QStringLiteral("ПУЛЬТ-З"));
        b.w->vzIntEdit2->SetValue(7);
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
        QCOMPARE(b.w->Edit1->text(), QStringLiteral("ПЕРВЫЙ"));

        const QString portB = simB.slavePath();
        b.settings(QStringLiteral("Сохранить"), [&](QWidget*) { b.w.PortName()->setEditText(portB); });
        b.w->CatchUp();
        QVERIFY(b.w->Edit1->text().isEmpty());
        QCOMPARE(b.w->ComboBox2->count(), 0);
        QCOMPARE(b.w->ComboBox3->count(), 0);
        // Asked before the second panel is read: nothing goes to it.
        const QStringList before = b.w.Log();
        b.w->N9->trigger();
        b.w->CatchUp();
        QCOMPARE(b.w.Log().mid(before.size()).filter(Texts::ConstantsNotRead()).size(), 1);

        QVERIFY(b.waitDone(2));
        QCOMPARE(b.w->Edit1->text(), QStringLiteral("ВТОРОЙ"));
        QCOMPARE(b.w->vzIntEdit1->Value(), 300);
        b.w->vzIntEdit2->SetValue(-9);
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

    void removalMovesThePlans_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("plan1"); // what the modem holds afterwards
        QTest::addColumn<int>("jobs");  // jobs done: the reading, the removal, and the re-pointing on Yes
        // Plan 1 named the year plan (file 2); it now names the intersection file at its place.
        QTest::newRow("No: left where it fell") << QStringLiteral("&No") << 1 << 2;
        QTest::newRow("Yes: back at its file") << QStringLiteral("&Yes") << 0 << 3;
    }
    // Removing file 1 moves both plans: the log says so, one question offers to point them back by name,
    // with No as the default. Plan 2's timer plan is gone, so it stays where it is either way.
    void removalMovesThePlans() {
        QFETCH(QString, button);
        QFETCH(int, plan1);
        QFETCH(int, jobs);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Bench b;
        b.start(sim.slavePath());
        QVERIFY(b.waitDone(1));
        QCOMPARE(b.w->ComboBox2->currentIndex(), 1);
        // Edits under way are not what goes back: the panel's own reading is.
        b.w->Edit1->setText(QStringLiteral("ПРАВКА"));
        b.w->StringGrid1->setCurrentCell(1, 1);
        b.w->StringGrid1DblClick();
        QVERIFY(b.waitDone(2));
        QVERIFY(b.w.Log().contains(Texts::PlanMoved(1, QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1"), 1,
                                                    QStringLiteral("ПЕРЕКРЕСТОК 14.K0"))));
        QMessageBox* question = b.w->PlansQuestion();
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(question->defaultButton()->text(), QStringLiteral("&No"));
        QVERIFY(question->text().contains(QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1")));
        for (QAbstractButton* button_ : question->buttons())
            if (button_->text() == button)
                button_->click();
        QTRY_VERIFY(!b.w->PlansQuestion());

        if (jobs == 3)
            QVERIFY(b.waitDone(3));
        QCOMPARE(b.w->ComboBox2->currentIndex(), plan1);
        QCOMPARE(sim.stop(), 0);
        const QByteArray constants = SimState::Constants(sim.state());
        QCOMPARE(int(std::uint8_t(constants[25])), plan1);
        QCOMPARE(int(std::uint8_t(constants[26])), 0);
        QCOMPARE(IdentifierOf(constants), QStringLiteral("ПУЛЬТ-7"));
        QCOMPARE(b.watch.count(JobEnd::Done), jobs);
    }
};

int main(int argc, char** argv) {
    return RunWindowTest<TstPanelReading>(argc, argv);
}
#include "tst_panel_reading.moc"
