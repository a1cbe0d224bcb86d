// A panel's fingerprint: made only from a reading with every part, and compared so that the first
// difference in the order identifier, store, constants says how two panels differ.
#include "profile_fixture.h"

#include "service/panel_fingerprint.h"

#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(PanelFingerprint&)>;

// Compares fingerprints of a sample panel with changed copies of it, and checks which readings can
// give a fingerprint at all. One table holds a change and the expected verdict for each row; the
// test applies the change to a fresh sample and compares in both directions. The other table
// removes one part of a reading at a time. The sample is built both from a profile and from a
// reading, and the two must give equal fingerprints.
PanelFingerprint Sample() {
    return PanelFingerprint::Of(SamplePanel());
}

// The sample as a refresh reads it: rows, free space, constants.
PanelReading SampleReading() {
    const PanelProfile p = SamplePanel();
    PanelReading reading;
    for (const ProfileFile& f : p.files) {
        FileInfo info;
        // Profiles number files from 1 and readings index them from 0, so file 1 becomes index 0.
        info.Index = std::uint8_t(f.number - 1);
        info.Name = f.name;
        info.TypeCode = std::uint16_t(f.type);
        info.Size = std::uint16_t(f.size);
        reading.files << info;
    }
    reading.freeBytes = p.freeBytes;
    reading.constants = p.constants;
    return reading;
}

} // namespace

// Test data columns pass their values through QVariant, which needs these types declared to it.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(PanelMatch)

class TestPanelFingerprint : public QObject {
    Q_OBJECT
private slots:
    void compare_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<PanelMatch>("match");
        QTest::newRow("the same panel") << Change([](PanelFingerprint&) {}) << PanelMatch::Same;
        QTest::newRow("another identifier")
            << Change([](PanelFingerprint& f) { f.constants.Identifier = QStringLiteral("PANEL-9"); })
            << PanelMatch::OtherIdentifier;
        // Two parts differ here, and the identifier decides because it comes first in the order.
        QTest::newRow("another identifier and other files") << Change([](PanelFingerprint& f) {
            f.constants.Identifier = QStringLiteral("PANEL-9");
            f.files.removeLast();
        }) << PanelMatch::OtherIdentifier;
        // Identifiers are compared exactly, with no folding of case.
        QTest::newRow("an identifier that differs in case")
            << Change([](PanelFingerprint& f) { f.constants.Identifier = QStringLiteral("panel-7"); })
            << PanelMatch::OtherIdentifier;
        QTest::newRow("a file renamed")
            << Change([](PanelFingerprint& f) { f.files[1].name = QStringLiteral("ЛЕТО2.K0"); })
            << PanelMatch::OtherFiles;
        QTest::newRow("a file of another size")
            << Change([](PanelFingerprint& f) { f.files[2].size += 1; }) << PanelMatch::OtherFiles;
        QTest::newRow("a file of another type")
            << Change([](PanelFingerprint& f) { f.files[0].type = 2; }) << PanelMatch::OtherFiles;
        QTest::newRow("one file more") << Change([](PanelFingerprint& f) {
            f.files << ProfileFile{4, QStringLiteral("NEW.YP1"), 2, 366};
        }) << PanelMatch::OtherFiles;
        // The names and sizes trade places while the numbers stay, and both types are 1 already.
        // The same files in other positions are therefore a difference, which matters because the
        // plans refer to files by position.
        QTest::newRow("two files swapped") << Change([](PanelFingerprint& f) {
            std::swap(f.files[0].name, f.files[1].name);
            std::swap(f.files[0].size, f.files[1].size);
        }) << PanelMatch::OtherFiles;
        // The list of files is unchanged here; free space counts as part of the store, so the
        // verdict is the same as for a changed file.
        QTest::newRow("other free space")
            << Change([](PanelFingerprint& f) { f.freeBytes -= 2; }) << PanelMatch::OtherFiles;
        // The time zone differs as well, but the store is compared before the constants and
        // settles the verdict.
        QTest::newRow("other files and other constants") << Change([](PanelFingerprint& f) {
            f.files.removeFirst();
            f.constants.TimeZoneOffset = 0;
        }) << PanelMatch::OtherFiles;
        QTest::newRow("another correction")
            << Change([](PanelFingerprint& f) { f.constants.Correction = 5; }) << PanelMatch::OtherConstants;
        QTest::newRow("another time zone")
            << Change([](PanelFingerprint& f) { f.constants.TimeZoneOffset = 240; })
            << PanelMatch::OtherConstants;
        QTest::newRow("another daylight saving")
            << Change([](PanelFingerprint& f) { f.constants.DaylightSaving = 0; })
            << PanelMatch::OtherConstants;
        QTest::newRow("plan 1 at another file")
            << Change([](PanelFingerprint& f) { f.constants.Plan1 = 0; }) << PanelMatch::OtherConstants;
        // The sample's second plan is 255, which points at no file; pointing it at one changes the
        // constants and leaves the store alone.
        QTest::newRow("plan 2 at a file")
            << Change([](PanelFingerprint& f) { f.constants.Plan2 = 2; }) << PanelMatch::OtherConstants;
    }
    // Each way, since neither side is the one that is right.
    void compare() {
        QFETCH(Change, change);
        QFETCH(PanelMatch, match);
        PanelFingerprint found = Sample();
        change(found);
        QCOMPARE(ComparePanels(Sample(), found), match);
        QCOMPARE(ComparePanels(found, Sample()), match);
        // The constants hold the identifier but know nothing of the files, so this narrower
        // comparison agrees with the full one except where the store decides. Those rows are left
        // out.
        if (match != PanelMatch::OtherFiles)
            QCOMPARE(CompareConstants(Sample().constants, found.constants), match);
    }

    // A fingerprint comes only from a reading with every part: what a refresh cut short or a row that
    // could not be read leaves out could tell two panels apart.
    void ofReading_data() {
        QTest::addColumn<int>("missing"); // 0: nothing, 1: constants, 2: free space, 3: a file's row
        QTest::newRow("complete") << 0;
        QTest::newRow("without constants") << 1;
        QTest::newRow("without free space") << 2;
        QTest::newRow("a row not read") << 3;
    }
    void ofReading() {
        QFETCH(int, missing);
        PanelReading reading = SampleReading();
        if (missing == 1)
            reading.constants.reset();
        if (missing == 2)
            reading.freeBytes.reset();
        // The row's place stays in the list with nothing in it, so the list is still three long
        // and its length alone would not show the gap.
        if (missing == 3)
            reading.files[1].reset();
        const std::optional<PanelFingerprint> print = PanelFingerprint::Of(reading);
        // Only the complete reading may give a fingerprint; a missing part yields nothing, not a
        // partial one.
        QCOMPARE(print.has_value(), missing == 0);
        if (print)
            QCOMPARE(*print, Sample());
    }
};

QTEST_APPLESS_MAIN(TestPanelFingerprint)
#include "tst_panel_fingerprint.moc"
