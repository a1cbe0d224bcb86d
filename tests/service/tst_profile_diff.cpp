// A panel against a profile: each kind of difference found once and only there, plans compared by the names
// of their files, files matched by name wherever they are stored; both forms of the result.
#include "service/profile_diff.h"
#include "texts/link_texts.h"
#include "texts/service_texts.h"

#include "profile_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

// Made to the panel and to the profile, both the sample at first.
using Change = std::function<void(PanelProfile& panel, PanelProfile& profile)>;
// Lets a std::function travel through a test column. The macro has to stand at global scope, which
// is why Change is declared outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

namespace {

// Text that does not parse gives an empty object, which no result matches, since the result
// carries at least the "same" key. A slip in an expected text therefore fails its row.
QJsonObject Json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Each case starts from two equal copies of the sample, changes them and looks at the difference
// in its two forms: JSON for the table of cases, lines of text for one panel that has nearly
// everything changed.
class TstProfileDiff : public QObject {
    Q_OBJECT
private slots:
    void findsWhatDiffers_data();
    void findsWhatDiffers();
    void textNamesEachDifference();
};

// The expected JSON is compared whole, so a difference reported twice or under a second heading
// fails the row too. Arrays compare in order, which fixes the order of the entries; the order of
// keys is free.
void TstProfileDiff::findsWhatDiffers_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QJsonObject>("expected");
    const auto none = R"({"same": true, "constants": [], "plans": [], "files": []})";
    QTest::newRow("the same panel") << Change([](PanelProfile&, PanelProfile&) {}) << Json(none);
    QTest::newRow("read elsewhere, later, with less free space")
        << Change([](PanelProfile& p, PanelProfile&) {
               // Where, when and with how much room the panel was read says nothing about its
               // setup, so these three fields must not count as differences.
               p.port = QStringLiteral("COM3");
               p.readAt = p.readAt.addDays(3);
               p.freeBytes = 10;
           })
        << Json(none);
    QTest::newRow("identifier and correction") << Change([](PanelProfile& p, PanelProfile&) {
        // Constants are reported with raw values from both sides, the identifier before the
        // correction.
        p.constants.Identifier = QStringLiteral("PANEL-8");
        p.constants.Correction = 0;
    }) << Json(R"({"same": false, "plans": [], "files": [], "constants": [
                   {"field": "identifier", "panel": "PANEL-8", "profile": "PANEL-7"},
                   {"field": "correction", "panel": 0, "profile": -5}]})");
    QTest::newRow("time zone and daylight saving") << Change([](PanelProfile& p, PanelProfile&) {
        p.constants.TimeZoneOffset = 240;
        p.constants.DaylightSaving = 0;
    }) << Json(R"({"same": false, "plans": [], "files": [], "constants": [
                   {"field": "tz_offset", "panel": 240, "profile": 180},
                   {"field": "daylight", "panel": 0, "profile": 1}]})");
    // Plan 1 is file 2 on both sides, but file 2 is another file now.
    QTest::newRow("plan at the same number, another file")
        << Change([](PanelProfile& p, PanelProfile&) { p.files[1].name = QStringLiteral("ОСЕНЬ.K0"); })
        << Json(R"({"same": false, "constants": [],
                   "plans": [{"plan": 1, "panel": {"number": 2, "name": "ОСЕНЬ.K0"},
                                         "profile": {"number": 2, "name": "ЛЕТО.K0"}}],
                   "files": [{"change": "missing", "profile": {"number": 2, "name": "ЛЕТО.K0", "type": 1, "size": 1300}},
                             {"change": "extra", "panel": {"number": 2, "name": "ОСЕНЬ.K0", "type": 1, "size": 1300}}]})");
    // The plan's file moved to the front, and the plan with it: nothing differs that matters.
    QTest::newRow("plan file stored elsewhere, plan moved with it")
        << Change([](PanelProfile& p, PanelProfile&) {
               p.files.swapItemsAt(0, 1);
               // Swapping moves the numbers along with the entries, so they are set again to place
               // plus one.
               p.files[0].number = 1;
               p.files[1].number = 2;
               // Plans are 0-based: index 0 now holds ЛЕТО.K0, the file that index 1 named before
               // the swap.
               p.constants.Plan1 = 0;
           })
        << Json(none);
    QTest::newRow("plan file stored elsewhere, plan left behind")
        << Change([](PanelProfile& p, PanelProfile&) {
               // Plan1 stays at index 1, which now holds ЗИМА.K0. The file list remains empty
               // because files are paired by name and a new place alone is no difference.
               p.files.swapItemsAt(0, 1);
               p.files[0].number = 1;
               p.files[1].number = 2;
           })
        << Json(R"({"same": false, "constants": [], "files": [],
                   "plans": [{"plan": 1, "panel": {"number": 2, "name": "ЗИМА.K0"},
                                         "profile": {"number": 2, "name": "ЛЕТО.K0"}}]})");
    // The sample's second plan is 255, none, and comes out as null for both number and name; index
    // 0 comes out as number 1.
    QTest::newRow("plan set where the profile has none")
        << Change([](PanelProfile& p, PanelProfile&) { p.constants.Plan2 = 0; })
        << Json(R"({"same": false, "constants": [], "files": [],
                   "plans": [{"plan": 2, "panel": {"number": 1, "name": "ЗИМА.K0"},
                                         "profile": {"number": null, "name": null}}]})");
    // Neither side stores file 8: the numbers alone can be compared.
    QTest::newRow("plan past the files on both sides, same number")
        << Change([](PanelProfile& p, PanelProfile& saved) { p.constants.Plan2 = saved.constants.Plan2 = 7; })
        << Json(none);
    // Two properties of one file differ, yet the result is one "changed" entry that shows both
    // sides in full.
    QTest::newRow("file of another size and type") << Change([](PanelProfile& p, PanelProfile&) {
        p.files[2].size = 401;
        p.files[2].type = 2;
    }) << Json(R"({"same": false, "constants": [], "plans": [], "files": [{"change": "changed",
                   "panel": {"number": 3, "name": "CROSS.T2S", "type": 2, "size": 401},
                   "profile": {"number": 3, "name": "CROSS.T2S", "type": 21840, "size": 400}}]})");
    QTest::newRow("file removed, another added") << Change([](PanelProfile& p, PanelProfile&) {
        // Removing the first file shifts the others: CROSS.T2S goes from number 3 to 2, and must
        // not be reported for that.
        p.files.removeAt(0);
        p.files[0].number = 1;
        p.files[1].number = 2;
        // Added last, so it takes number 3, the place the removal left free at the end.
        p.files.append(ProfileFile{3, QStringLiteral("NEW.YP1"), 2, 50});
        p.constants.Plan1 = 0; // still ЛЕТО.K0
    }) << Json(R"({"same": false, "constants": [], "plans": [], "files": [
                   {"change": "missing", "profile": {"number": 1, "name": "ЗИМА.K0", "type": 1, "size": 1200}},
                   {"change": "extra", "panel": {"number": 3, "name": "NEW.YP1", "type": 2, "size": 50}}]})");
    // The profile has one ЗИМА.K0, which pairs with the first on the panel. The second finds no
    // partner and is extra, even though its type and size are the same.
    QTest::newRow("a name stored twice on the panel") << Change([](PanelProfile& p, PanelProfile&) {
        p.files.append(ProfileFile{4, QStringLiteral("ЗИМА.K0"), 1, 1200});
    }) << Json(R"({"same": false, "constants": [], "plans": [], "files": [
                   {"change": "extra", "panel": {"number": 4, "name": "ЗИМА.K0", "type": 1, "size": 1200}}]})");
}

// The change runs before the comparison and may alter either side. IsEmpty is checked against the
// same expected object, so the quick answer and the full listing cannot disagree.
void TstProfileDiff::findsWhatDiffers() {
    QFETCH(Change, change);
    QFETCH(QJsonObject, expected);
    PanelProfile profile = SamplePanel();
    PanelProfile panel = SamplePanel();
    change(panel, profile);
    const ProfileDiff diff = DiffProfiles(panel, profile);
    QCOMPARE(DiffToJson(diff), expected);
    QCOMPARE(diff.IsEmpty(), expected.value("same").toBool());
}

// Builds up many changes on one panel and checks the lines in order: heading, constants, plans,
// then files, with the extra ones last.
void TstProfileDiff::textNamesEachDifference() {
    const PanelProfile profile = SamplePanel();
    PanelProfile panel = SamplePanel();
    // Equal panels still give one line, not an empty list.
    QCOMPARE(DiffToText(DiffProfiles(panel, profile)), QStringList{Texts::DiffNone()});

    panel.constants.Identifier = QStringLiteral("PANEL-8");
    panel.constants.Correction = 3;
    panel.constants.TimeZoneOffset = 240;
    panel.constants.DaylightSaving = 0;
    // Index 9 is past the stored files, so the text has no name to show and gives the number 10
    // instead.
    panel.constants.Plan2 = 9;
    // Must come before the removal below: index 2 is CROSS.T2S only while the first file is still
    // there.
    panel.files[2].size = 401;
    panel.files.removeAt(0);
    panel.files[0].number = 1;
    panel.files[1].number = 2;
    // Keeps plan 1 on ЛЕТО.K0, which has moved to index 0. That is why the expected lines mention
    // plan 2 alone.
    panel.constants.Plan1 = 0;
    panel.files.append(ProfileFile{3, QStringLiteral("NEW.YP1"), 2, 50});
    // CROSS.T2S has the same type on both sides, so its two shapes differ only in size, 401
    // against 400. Its move from number 3 to 2 brings no line.
    const QStringList expected{
        Texts::DiffHeading(),
        Texts::DiffIdentifier(QStringLiteral("PANEL-8"), QStringLiteral("PANEL-7")),
        Texts::DiffCorrection(3, -5),
        Texts::DiffTimeZoneOffset(240, 180),
        Texts::DiffDaylightSaving(QStringLiteral("Нет"), QStringLiteral("Есть (стандартный)")),
        Texts::DiffPlan(2, Texts::DiffPlanNotStored(10), Texts::PlanNone()),
        Texts::DiffFileMissing(QStringLiteral("ЗИМА.K0"), 1),
        Texts::DiffFileChanged(QStringLiteral("CROSS.T2S"),
                               Texts::DiffFileShape(Texts::FileTypeOrganisation(), Texts::FileSize(401)),
                               Texts::DiffFileShape(Texts::FileTypeOrganisation(), Texts::FileSize(400))),
        Texts::DiffFileExtra(QStringLiteral("NEW.YP1"), 3),
    };
    QCOMPARE(DiffToText(DiffProfiles(panel, profile)), expected);
}

// Supplies main() with a QCoreApplication, so the test needs no display. The include after it
// brings in the moc output that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TstProfileDiff)
#include "tst_profile_diff.moc"
