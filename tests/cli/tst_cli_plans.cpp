// The annual plans on the command line: a job that moves files points them back at their files by name,
// or at none when their file is gone, and says so in one line, unless --no-keep-plans leaves the panel's
// numbers as they are; a number with no file behind it is shown as such; a plan is set to an annual plan
// only unless --force says otherwise, and a plan the panel already holds is not looked at.
#include "cli_process.h"

#include "texts/link_texts.h"

#include <QTest>

namespace {

const QString Year = QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1");
const QString Timer = QStringLiteral("ЛЮМИРА ТАЙМЕР-2.T2S");

int PlanByte(const SimProcess& sim, int at) {
    return std::uint8_t(SimState::Constants(sim.state())[at]);
}

} // namespace

class TstCliPlans : public QObject {
    Q_OBJECT
private slots:
    // The demo panel: file 1 a timer plan (plan 2), file 2 a year plan (plan 1), then an intersection and a
    // program. Removing file 1 moves both plans down one file.
    void removalMovesThePlans_data() {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<int>("plan1"); // the plan bytes the modem holds afterwards
        QTest::addColumn<int>("plan2");
        QTest::addColumn<bool>("repointed"); // in the JSON, both plans
        QTest::addColumn<QString>("line");   // on stderr
        const QString followed =
            Texts::PlanRepointed(1, Year, 0) + QLatin1Char(' ') + Texts::PlanRepointed(2, Timer, -1);
        // Plan 1 follows its year plan to number 1; plan 2's timer plan is gone, so it names none.
        QTest::newRow("by default") << QStringList() << 0 << 255 << true << followed;
        QTest::newRow("--keep-plans, as before")
            << QStringList{"--keep-plans"} << 0 << 255 << true << followed;
        // Plan 1 names the intersection now; plan 2 the year plan that plan 1 named before.
        QTest::newRow("--no-keep-plans") << QStringList{"--no-keep-plans"} << 1 << 0 << false
                                         << Texts::PlanMoved(1, Year, 1, QStringLiteral("ПЕРЕКРЕСТОК 14.K0"));
    }
    void removalMovesThePlans() {
        QFETCH(QStringList, option);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        QFETCH(bool, repointed);
        QFETCH(QString, line);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(QStringList{"--port", sim.slavePath(), "--json", "remove", "1"} + option);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan1), plan1);
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan2), plan2);

        const QJsonArray plans = o.json().object()["plans"].toArray();
        QCOMPARE(plans.size(), 2);
        const QJsonObject first = plans[0].toObject();
        QCOMPARE(first["plan"].toInt(), 1);
        QCOMPARE(first["was"].toString(), Year);
        QCOMPARE(first["number"].toInt(), 2);
        QCOMPARE(first["now"].toString(), QStringLiteral("ПЕРЕКРЕСТОК 14.K0"));
        QCOMPARE(first["repointed"].toBool(), repointed);
        QCOMPARE(first["after"].toInt(), plan1 + 1);
        const QJsonObject second = plans[1].toObject();
        QCOMPARE(second["repointed"].toBool(), repointed);
        QCOMPARE(second["after"], plan2 == 255 ? QJsonValue() : QJsonValue(plan2 + 1));
        // The same on stderr, where a script's user reads it: one line when the plans were kept.
        QVERIFY2(o.errText().contains(QStringLiteral(": ") + line + QLatin1Char('\n')), o.describe());
        QCOMPARE(o.errorLines().size(), repointed ? 1 : 2);
    }

    // After an erase no plan number is left naming no file, so the next upload cannot become a plan
    // unasked. Left as they were (--no-keep-plans), the numbers are shown as numbers with no file, in the
    // table and in the JSON, never as none.
    void eraseLeavesNoPlan_data() {
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<QString>("shown1");
        QTest::addColumn<QJsonValue>("number1");
        QTest::addColumn<bool>("missing1");
        QTest::newRow("by default") << QStringList() << "нет" << QJsonValue() << false;
        QTest::newRow("--no-keep-plans")
            << QStringList{"--no-keep-plans"} << "файл №2 (в пульте его нет)" << QJsonValue(2) << true;
    }
    void eraseLeavesNoPlan() {
        QFETCH(QStringList, option);
        QFETCH(QString, shown1);
        QFETCH(QJsonValue, number1);
        QFETCH(bool, missing1);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const QStringList on{"--port", sim.slavePath()};
        const CliOutput erase = cli.run(on + QStringList{"erase", "--yes"} + option);
        const CliOutput text = cli.run(on + QStringList{"info"});
        const CliOutput json = cli.run(on + QStringList{"--json", "info"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(erase.exitCode == 0, erase.describe());
        QVERIFY2(
            text.out.contains((QStringLiteral("Годовой план 1: ") + shown1 + QLatin1Char('\n')).toUtf8()),
            text.describe());
        const QJsonObject constants = json.json().object()["constants"].toObject();
        QCOMPARE(constants["plan1"], number1);
        QCOMPARE(constants["plan1_missing"].toBool(), missing1);
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan1), missing1 ? 1 : 255);
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan2), missing1 ? 0 : 255);
    }

    // A plan set to a file that is no annual plan is refused before anything is written, unless forced;
    // once the panel holds it, naming it again, or changing another key, needs nothing more.
    void planMustBeAnAnnualPlan_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("plan1");
        QTest::newRow("intersection file") << QStringList{"plan1=3"} << 2 << 1;
        QTest::newRow("intersection file, --force") << QStringList{"plan1=3", "--force"} << 0 << 2;
        QTest::newRow("timer plan") << QStringList{"plan1=1"} << 0 << 0;
    }
    void planMustBeAnAnnualPlan() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(int, plan1);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(QStringList{"--port", sim.slavePath(), "constants", "set"} + args);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == exitCode, o.describe());
        if (exitCode != 0)
            QVERIFY2(o.oneErrorLine() && o.errText().contains(QStringLiteral("не годовой план")) &&
                         o.errText().contains(QStringLiteral("--force")),
                     o.describe());
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan1), plan1);
    }
    void planAlreadyHeldIsNotLookedAt() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const QStringList set{"--port", sim.slavePath(), "constants", "set"};
        const CliOutput forced = cli.run(set + QStringList{"plan1=3", "--force"});
        const CliOutput again = cli.run(set + QStringList{"plan1=3", "tz-offset=240"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(forced.exitCode == 0, forced.describe());
        QVERIFY2(again.exitCode == 0, again.describe());
        QCOMPARE(PlanByte(sim, ConstantsAt::Plan1), 2);
        QCOMPARE(PlanByte(sim, ConstantsAt::TimeZone), 240);
    }
};

QTEST_GUILESS_MAIN(TstCliPlans)
#include "tst_cli_plans.moc"
