// What a workshop unit must end with, from a panel's reading and the plan, without a panel: the files it
// keeps, uploads and removes, the constants it writes, and the plans that refuse.
#include "cli/workshop/target.h"
#include "filestore/file_type_name.h"

#include <QTest>

namespace {

WorkshopFile PlanFile(const QString& storedName, int type, int size) {
    WorkshopFile f;
    f.path = "/bench/" + storedName;
    f.given = storedName;
    f.storedName = storedName;
    f.type = type;
    f.size = size;
    f.contents = QByteArray(size, 'x');
    return f;
}

// The demo-like panel: a timer plan, an annual plan and a crossing, plans on files 2 and 1.
PanelProfile Panel() {
    PanelProfile p;
    p.constants.Identifier = "ПУЛЬТ-7";
    p.constants.TimeZoneOffset = 180;
    p.constants.Plan1 = 1;
    p.constants.Plan2 = 0;
    p.files = {ProfileFile{1, "ТАЙМЕР.T2S", ftTimer2YearPlan, 500},
               ProfileFile{2, "ГОД.YP1", ftAsuddYearPlan, 700},
               ProfileFile{3, "ПЕРЕКРЁСТОК.UP5", ftCrossingUpk5, 900}};
    return p;
}

struct Expected {
    QStringList uploads;
    QStringList removals;
    std::optional<ConstantsValues> constants; // nullopt: none to write
    QStringList files;                        // the panel's files when done
    QString error;                            // non-empty: refused with a text containing it
};

} // namespace

Q_DECLARE_METATYPE(WorkshopPlan)
Q_DECLARE_METATYPE(PanelProfile)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(std::optional<int>)

class TstWorkshopTarget : public QObject {
    Q_OBJECT
private slots:
    void planTarget_data() {
        QTest::addColumn<WorkshopPlan>("plan");
        QTest::addColumn<PanelProfile>("now");
        QTest::addColumn<std::optional<int>>("uploadsFrom");
        QTest::addColumn<QString>("identifier"); // the unit's; empty: none
        QTest::addColumn<Expected>("expected");
        const PanelProfile panel = Panel();
        const QStringList held{"ТАЙМЕР.T2S", "ГОД.YP1", "ПЕРЕКРЁСТОК.UP5"};
        const WorkshopFile zima = PlanFile("ZIMA.YP1", ftAsuddYearPlan, 300);

        WorkshopPlan files;
        files.files = {zima, PlanFile("ГОД.YP1", ftAsuddYearPlan, 700)};
        QTest::newRow("only the files the panel lacks (name, type and size)")
            << files << panel << std::optional<int>() << QString("")
            << Expected{{"ZIMA.YP1"}, {}, {}, held + QStringList{"ZIMA.YP1"}, {}};
        WorkshopPlan resized;
        resized.files = {PlanFile("ГОД.YP1", ftAsuddYearPlan, 701)};
        QTest::newRow("a file of that name but another size is uploaded")
            << resized << panel << std::optional<int>() << QString("")
            << Expected{{"ГОД.YP1"}, {}, {}, held + QStringList{"ГОД.YP1"}, {}};

        // Constants: the plan's, over what the panel holds; plans by name find the files as they will be.
        WorkshopPlan named = files;
        named.constants = WorkshopConstants{};
        named.constants->tzOffset = 240;
        named.constants->plan1 = WorkshopPlanFile{QString("ZIMA.YP1")};
        ConstantsValues want = panel.constants;
        want.Identifier = "ПУЛЬТ-002";
        want.TimeZoneOffset = 240;
        want.Plan1 = 3; // the fourth file, uploaded
        QTest::newRow("identifier, offset and a plan by name")
            << named << panel << std::optional<int>() << QString("ПУЛЬТ-002")
            << Expected{{"ZIMA.YP1"}, {}, want, held + QStringList{"ZIMA.YP1"}, {}};
        WorkshopPlan same;
        same.constants = WorkshopConstants{};
        same.constants->tzOffset = 180;
        same.constants->plan2 = WorkshopPlanFile{1};
        QTest::newRow("constants as the panel holds them")
            << same << Panel() << std::optional<int>() << QString("ПУЛЬТ-7")
            << Expected{{}, {}, {}, held, {}};

        WorkshopPlan beyond;
        beyond.constants = WorkshopConstants{};
        beyond.constants->plan1 = WorkshopPlanFile{4};
        QTest::newRow("a plan's file number beyond the files")
            << beyond << panel << std::optional<int>() << QString("")
            << Expected{{}, {}, {}, {}, "файла №4 нет в пульте"};
        WorkshopPlan missing;
        missing.constants = WorkshopConstants{};
        missing.constants->plan2 = WorkshopPlanFile{QString("LETO.YP1")};
        QTest::newRow("a plan's file by a name the panel will not hold")
            << missing << panel << std::optional<int>() << QString("")
            << Expected{{}, {}, {}, {}, "годовой план 2: файла «LETO.YP1» нет в пульте"};
        WorkshopPlan crossing;
        crossing.constants = WorkshopConstants{};
        crossing.constants->plan1 = WorkshopPlanFile{QString("ПЕРЕКРЁСТОК.UP5")};
        QTest::newRow("a plan on a file that is no annual plan")
            << crossing << panel << std::optional<int>() << QString("")
            << Expected{{}, {}, {}, {}, "не годовой план"};

        // An earlier attempt's upload began at three files and was cut off in its second file: what is
        // behind the third file and named as the plan's is removed (highest first) and uploaded again; the
        // plan on the removed file follows it to its new place.
        WorkshopPlan two;
        two.files = {zima, PlanFile("LETO.YP1", ftAsuddYearPlan, 200)};
        PanelProfile cut = Panel();
        cut.files << ProfileFile{4, "ZIMA.YP1", ftAsuddYearPlan, 300}
                  << ProfileFile{5, "LETO.YP1", ftAsuddYearPlan, 200};
        cut.constants.Plan2 = 4;
        QTest::newRow("a cut-off upload's files removed and uploaded again")
            << two << cut << std::optional<int>(3) << QString("")
            << Expected{{"ZIMA.YP1", "LETO.YP1"},
                        {"LETO.YP1", "ZIMA.YP1"},
                        {},
                        held + QStringList{"ZIMA.YP1", "LETO.YP1"},
                        {}};
        QTest::newRow("the same files without an upload begun are the panel's own")
            << two << cut << std::optional<int>() << QString("")
            << Expected{{}, {}, {}, held + QStringList{"ZIMA.YP1", "LETO.YP1"}, {}};
    }
    void planTarget() {
        QFETCH(WorkshopPlan, plan);
        QFETCH(PanelProfile, now);
        QFETCH(std::optional<int>, uploadsFrom);
        QFETCH(QString, identifier);
        QFETCH(Expected, expected);
        QString error;
        const std::optional<WorkshopTarget> t =
            PlanTarget(now, plan, identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier),
                       uploadsFrom, &error);
        if (!expected.error.isEmpty()) {
            QVERIFY(!t);
            QVERIFY2(error.contains(expected.error), qPrintable(error));
            return;
        }
        QVERIFY2(t, qPrintable(error));
        QStringList uploads;
        for (const UploadFile& f : t->uploads)
            uploads << f.path.mid(QString("/bench/").size());
        QCOMPARE(uploads, expected.uploads);
        QCOMPARE(t->uploadNames, expected.uploads);
        QStringList removals;
        for (const JobRequest& r : t->removals)
            removals << r.expected->Name;
        QCOMPARE(removals, expected.removals);
        QCOMPARE(t->constantsNeeded, expected.constants.has_value());
        if (expected.constants)
            QCOMPARE(t->constants, *expected.constants);
        QStringList files;
        for (const ProfileFile& f : t->panel.files)
            files << f.name;
        QCOMPARE(files, expected.files);
        QCOMPARE(t->panel.constants, t->constants);
    }
};

QTEST_GUILESS_MAIN(TstWorkshopTarget)
#include "tst_workshop_target.moc"
