// The constants' rules as the window asks them on a save: what no panel can take is refused with the line
// the command line prints too, what is most likely a slip is to be confirmed, and a plan left as the panel
// holds it is not looked at.
#include "device/constants_rules.h"
#include "filestore/file_type_name.h"
#include "texts/link_texts.h"

#include <QTest>

namespace {

FileInfo File(int index, std::uint16_t type, const char* name) {
    return FileInfo{std::uint8_t(index), type, 100, QString::fromUtf8(name)};
}

// A year plan, a program, a timer plan.
const PanelFiles Files{File(0, 2, "ZIMA.YP1"), File(1, 0x8000, "PROG.KTS"), File(2, 1, "LETO.T2S")};

// As the panel holds it: plan 1 on the program (put there by --force or another tool), plan 2 on the
// year plan.
ConstantsValues Read() {
    return ConstantsValues{QStringLiteral("ПУЛЬТ-1"), 0, 180, 0, 1, 0};
}

} // namespace

class TestConstantsRules : public QObject {
    Q_OBJECT
private slots:
    void check_data() {
        QTest::addColumn<int>("correction");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<int>("plan2");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("doubts");
        const QString noPlanProblem = Texts::PlanNotAnnual(2, 2, "PROG.KTS", FileTypeName(0x8000));
        QTest::newRow("only the zone changed: the program under plan 1 blocks nothing")
            << 0 << 240 << 1 << 0 << QString() << QStringList();
        QTest::newRow("correction 500 refused, not cut")
            << 500 << 180 << 1 << 0 << Texts::ValueOutOfRange(Texts::FieldCorrection(), 500, -128, 127)
            << QStringList();
        QTest::newRow("correction -128 taken") << -128 << 180 << 1 << 0 << QString() << QStringList();
        QTest::newRow("UTC+14:00 taken") << 0 << 840 << 1 << 0 << QString() << QStringList();
        QTest::newRow("UTC-12:00 taken") << 0 << -720 << 1 << 0 << QString() << QStringList();
        QTest::newRow("a minute beyond UTC+14:00 asked")
            << 0 << 841 << 1 << 0 << QString() << QStringList{Texts::TimeZoneUnlikely(841)};
        QTest::newRow("20000 minutes asked")
            << 0 << 20000 << 1 << 0 << QString() << QStringList{Texts::TimeZoneUnlikely(20000)};
        QTest::newRow("beyond the field refused")
            << 0 << 40000 << 1 << 0 << Texts::ValueOutOfRange(Texts::FieldTimeZone(), 40000, -32768, 32767)
            << QStringList();
        QTest::newRow("plan 2 moved to the program asked")
            << 0 << 180 << 1 << 1 << QString() << QStringList{noPlanProblem};
        QTest::newRow("plan 2 to a file the panel does not hold refused")
            << 0 << 180 << 1 << 7 << Texts::PlanNoSuchFile(2, 8, 3) << QStringList();
        QTest::newRow("plan 2 to none, plan 1 to the timer plan")
            << 0 << 180 << 2 << NoPlan << QString() << QStringList();
        QTest::newRow("both asked in one question")
            << 0 << -800 << 1 << 1 << QString() << QStringList{Texts::TimeZoneUnlikely(-800), noPlanProblem};
        QTest::newRow("a refusal goes before a question")
            << 300 << 20000 << 1 << 1 << Texts::ValueOutOfRange(Texts::FieldCorrection(), 300, -128, 127)
            << QStringList();
    }
    void check() {
        QFETCH(int, correction);
        QFETCH(int, zone);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        QFETCH(QString, refusal);
        QFETCH(QStringList, doubts);
        ConstantsValues values = Read();
        values.Correction = correction;
        values.TimeZoneOffset = zone;
        values.Plan1 = plan1;
        values.Plan2 = plan2;
        const ConstantsCheck check = CheckConstants(values, Read(), Files);
        QCOMPARE(check.refusal, refusal);
        QCOMPARE(check.doubts, doubts);
    }

    // A plan the panel holds on a number with no file behind it is written back as it is.
    void unchangedPlanWithoutItsFile() {
        ConstantsValues read = Read();
        read.Plan2 = 5;
        const ConstantsCheck check = CheckConstants(read, read, Files);
        QVERIFY(check.refusal.isEmpty());
        QVERIFY(check.doubts.isEmpty());
    }

    // The offset is said as the zone it would be, so hours typed as minutes show at once.
    void timeZoneText() {
        QVERIFY(Texts::TimeZoneUnlikely(1000).startsWith(
            QStringLiteral("смещение часового пояса 1000 минут (UTC+16:40)")));
        QVERIFY(Texts::TimeZoneUnlikely(-800).contains(QStringLiteral("(UTC-13:20)")));
        QVERIFY(Texts::TimeZoneUnlikely(-5).contains(QStringLiteral("(UTC-00:05)")));
    }
};

QTEST_GUILESS_MAIN(TestConstantsRules)
#include "tst_constants_rules.moc"
