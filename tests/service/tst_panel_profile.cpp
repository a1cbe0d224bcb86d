// Panel profiles: made only from a panel read in full, written as the documented JSON, read back the same,
// and refused with the field named when damaged, of another version, or no profile at all.
#include "cli/commands/panel_snapshot.h"
#include "service/panel_profile.h"
#include "texts/service_texts.h"

#include "profile_fixture.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// The sample panel as a refresh reports it; the file at `unreadable` (0-based) came back too short.
PanelSnapshot SampleSnapshot(int unreadable = -1) {
    const PanelProfile p = SamplePanel();
    PanelSnapshot s;
    s.FileCountRead(int(p.files.size()));
    for (const ProfileFile& f : p.files) {
        // Profiles number files from 1 and the panel from 0, so file 2 goes in as index 1. The
        // casts narrow to 8 and 16 bits; the largest sample value, type 21840, fits.
        const FileInfo info{std::uint8_t(f.number - 1), std::uint16_t(f.type), std::uint16_t(f.size), f.name};
        // The flag is false for the one file that came back short. With the default of -1 no index
        // matches, so each file counts as read.
        s.FileInfoRead(info, f.number - 1 != unreadable);
    }
    s.FreeSpaceRead(p.freeBytes);
    s.ConstantsRead(p.constants);
    return s;
}

// The sample panel's document, written by hand as a user or another tool would.
const char* SampleJson = R"({
  "format": "ostrand-panel-profile", "version": 1,
  "identifier": "PANEL-7", "port": "/dev/ttyUSB0", "read_at": "2026-12-15T10:00:00.250Z",
  "constants": {"correction": -5, "tz_offset": 180, "daylight": 1,
                "plan1": {"number": 2, "name": "ЛЕТО.K0"}, "plan2": {"number": null, "name": null}},
  "files": [{"number": 1, "name": "ЗИМА.K0", "type": 1, "size": 1200},
            {"number": 2, "name": "ЛЕТО.K0", "type": 1, "size": 1300},
            {"number": 3, "name": "CROSS.T2S", "type": 21840, "size": 400}],
  "free": 9000
})";

} // namespace

// Qt Test runs each slot once per row of its _data namesake. Building, parsing and writing are all
// measured against SamplePanel(), so that fixture and SampleJson must be changed together.
class TstPanelProfile : public QObject {
    Q_OBJECT
private slots:
    void madeFromACompleteRefresh();
    void notMadeFromAnIncompleteOne_data();
    void notMadeFromAnIncompleteOne();
    void readsTheDocumentedForm();
    void writesWhatItReads_data();
    void writesWhatItReads();
    void refusesWhatItCannotTrust_data();
    void refusesWhatItCannotTrust();
};

// The clock is given as 13:00:00.250 in a zone 10800 seconds ahead of UTC, which must come out as
// the 10:00:00.250Z of the sample.
void TstPanelProfile::madeFromACompleteRefresh() {
    QString error;
    const std::optional<PanelProfile> p =
        BuildProfile(SampleSnapshot().reading(), QStringLiteral("/dev/ttyUSB0"),
                     QDateTime(QDate(2026, 12, 15), QTime(13, 0, 0, 250), QTimeZone(3 * 3600)), &error);
    // A failed QVERIFY2 leaves the function, so the optional is dereferenced below only when it
    // holds a profile.
    QVERIFY2(p, qPrintable(error));
    // The time of reading is kept in UTC, whatever zone it was given in.
    CompareProfiles(*p, SamplePanel());
}

// Each row starts from a complete reading and takes one part away, so the expected message can
// have only one cause.
void TstPanelProfile::notMadeFromAnIncompleteOne_data() {
    QTest::addColumn<PanelReading>("reading");
    QTest::addColumn<QString>("error");
    const PanelReading full = SampleSnapshot().reading();
    PanelReading noConstants = full;
    noConstants.constants.reset();
    QTest::newRow("constants not read") << noConstants << Texts::ProfileMissingConstants();
    PanelReading noFree = full;
    noFree.freeBytes.reset();
    QTest::newRow("free space not read") << noFree << Texts::ProfileMissingFreeSpace();
    // Index 1 is the file a user knows as number 2, and the message must use the user's number.
    QTest::newRow("second file not read") << SampleSnapshot(1).reading() << Texts::ProfileMissingFile(2);
}

// The port and the time are valid here, which leaves the reading as the only ground for refusal.
// The text is compared too, so a refusal for the wrong reason also fails.
void TstPanelProfile::notMadeFromAnIncompleteOne() {
    QFETCH(PanelReading, reading);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!BuildProfile(reading, QStringLiteral("COM1"), QDateTime::currentDateTimeUtc(), &why));
    QCOMPARE(why, error);
}

// Covers both directions against one hand-written text. The writer's result is compared as a JSON
// object, so key order and spacing do not matter, while a key too many or too few does.
void TstPanelProfile::readsTheDocumentedForm() {
    QString error;
    const std::optional<PanelProfile> p = ParseProfile(QByteArray(SampleJson), &error);
    QVERIFY2(p, qPrintable(error));
    CompareProfiles(*p, SamplePanel());
    // A check that fails inside a helper returns only from the helper, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    // And the writer gives the same document, key for key.
    QCOMPARE(ProfileToJson(SamplePanel()), QJsonDocument::fromJson(SampleJson).object());
}

// The plans are 0-based indices as the panel holds them, with 255 for no plan; the written form
// counts from 1 and uses null.
void TstPanelProfile::writesWhatItReads_data() {
    QTest::addColumn<int>("plan1");
    QTest::addColumn<int>("plan2");
    QTest::newRow("plans on stored files") << 0 << 2;
    QTest::newRow("no plans") << 255 << 255;
    // Only three files are stored, so neither index has a name to write. 254 is the last index
    // before the 255 that means no plan.
    QTest::newRow("a plan past the stored files") << 7 << 254;
}

// Goes through bytes and back, so an index that lost its value on the way, for example 7 turned
// into no plan, would show in the comparison with p.
void TstPanelProfile::writesWhatItReads() {
    QFETCH(int, plan1);
    QFETCH(int, plan2);
    PanelProfile p = SamplePanel();
    p.constants.Plan1 = plan1;
    p.constants.Plan2 = plan2;
    QString error;
    const std::optional<PanelProfile> back = ParseProfile(ProfileToBytes(p), &error);
    QVERIFY2(back, qPrintable(error));
    CompareProfiles(*back, p);
}

void TstPanelProfile::refusesWhatItCannotTrust_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    const QByteArray good(SampleJson);
    // Makes a damaged copy by replacing the first occurrence of a fragment; the good text stays as
    // it was for the next row. A fragment that is not found aborts the run, because the row would
    // otherwise test an undamaged profile.
    const auto with = [&](const char* from, const char* to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        if (at < 0)
            qFatal("the sample has no %s", from);
        // Offset and length are both in bytes, as they must be with Cyrillic names that take two
        // bytes a letter in UTF-8.
        return b.replace(at, qsizetype(qstrlen(from)), to);
    };
    const auto damaged = [](const QString& field) {
        return Texts::ProfileDamaged(Texts::ProfileFieldBad(field));
    };
    // The expected offset is taken from Qt's own parser on the same 40 bytes, so the row does not
    // depend on a counted position.
    QJsonParseError cut{};
    QJsonDocument::fromJson(good.left(40), &cut);
    QTest::newRow("not JSON") << good.left(40) << Texts::ProfileDamaged(Texts::ProfileNotJson(cut.offset));
    // Valid JSON without the format mark is reported as no profile at all, not as a damaged one.
    QTest::newRow("another document") << QByteArray(R"({"files": []})") << Texts::ProfileNotAProfile();
    QTest::newRow("a JSON array") << QByteArray("[1, 2]") << Texts::ProfileNotAProfile();
    // The message takes the version found and then the one supported, 2 and 1.
    QTest::newRow("a later version") << with(R"("version": 1)", R"("version": 2)")
                                     << Texts::ProfileVersionUnsupported(2, 1);
    // A field that is absent gets the same message as one with a bad value.
    QTest::newRow("no port") << with(R"("port": "/dev/ttyUSB0",)", "") << damaged("port");
    QTest::newRow("time not ISO 8601")
        << with("2026-12-15T10:00:00.250Z", "15.12.2026 10:00") << damaged("read_at");
    QTest::newRow("identifier too long")
        << with("PANEL-7", "PANEL-7-IS-FAR-TOO-LONG") << damaged("identifier");
    QTest::newRow("correction out of range")
        << with(R"("correction": -5)", R"("correction": -200)") << damaged("constants.correction");
    // A number written as text is refused, not converted.
    QTest::newRow("time-zone offset a text")
        << with(R"("tz_offset": 180)", R"("tz_offset": "180")") << damaged("constants.tz_offset");
    QTest::newRow("daylight not whole")
        << with(R"("daylight": 1)", R"("daylight": 1.5)") << damaged("constants.daylight");
    // 70000 is past 65535, the most a 16-bit size can hold. The path counts array places from 0,
    // so files[2] is the file numbered 3.
    QTest::newRow("file size too large")
        << with(R"("size": 400)", R"("size": 70000)") << damaged("files[2].size");
    // A file's number must be its place in the array plus one: the third entry may only be 3.
    QTest::newRow("files out of order")
        << with(R"("number": 3)", R"("number": 4)") << damaged("files[2].number");
    // The name must be that of the file stored under the plan's number. File 2 is ЛЕТО.K0, so
    // ЗИМА.K0 contradicts the list.
    QTest::newRow("plan names another file")
        << with(R"("plan1": {"number": 2, "name": "ЛЕТО.K0"})",
                R"("plan1": {"number": 2, "name": "ЗИМА.K0"})")
        << Texts::ProfileDamaged(Texts::ProfilePlanNameWrong(QStringLiteral("constants.plan1.name")));
    QTest::newRow("plan past the files has a name")
        << with(R"("plan1": {"number": 2, "name": "ЛЕТО.K0"})",
                R"("plan1": {"number": 9, "name": "ЛЕТО.K0"})")
        << Texts::ProfileDamaged(Texts::ProfilePlanNameWrong(QStringLiteral("constants.plan1.name")));
    // Only the number is replaced and the name stays; numbers start at 1, so the number is what
    // gets reported.
    QTest::newRow("plan number 0") << with(R"("plan1": {"number": 2)", R"("plan1": {"number": 0)")
                                   << damaged("constants.plan1.number");
}

void TstPanelProfile::refusesWhatItCannotTrust() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!ParseProfile(json, &why));
    QCOMPARE(why, error);
}

QTEST_GUILESS_MAIN(TstPanelProfile)
#include "tst_panel_profile.moc"
