// Record file names: both layouts are read, and a name stays plain, portable and unique whatever the panel's
// key holds (keys come from other PCs).
#include "register/record_name.h"
#include "register/register_record.h"

#include "register_fixture.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Checks that writing and parsing a record file name are inverses, from both ends. The table test
// starts from literal names, compares each parsed field and writes the name again. The key test
// starts from records, builds a name from each panel key and parses it back to the key's tag.
const QString Tag = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

class TstRecordName : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the slot of the same name without _data, and runs that slot once per
    // row.
    void parsesBothLayouts_data();
    void parsesBothLayouts();
    void hostileKeysMakePlainNames();
};

void TstRecordName::parsesBothLayouts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Kept apart from kinds because 0 there can mean no tag at all or a tag whose four kinds are
    // all absent.
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<int>("kinds"); // RecordKinds::Bits
    const QString first = QStringLiteral("20261215T100211.250Z_3f9a21c07b1e_4711_3");
    QTest::newRow("first layout") << first + ".json" << true << false << 0;
    QTest::newRow("second, every kind") << first + "_" + Tag + "_sflb.json" << true << true << 15;
    // Each kind has its own place and a dash when absent: s counts 1 and b counts 8, so s--b gives
    // 9.
    QTest::newRow("second, state and backup") << first + "_" + Tag + "_s--b.json" << true << true << 9;
    QTest::newRow("second, no kind") << first + "_" + Tag + "_----.json" << true << true << 0;
    QTest::newRow("kinds out of order") << first + "_" + Tag + "_fs--.json" << false << false << 0;
    QTest::newRow("kinds missing") << first + "_" + Tag + ".json" << false << false << 0;
    // toHex() writes lower case, so a name in capitals could not be written again unchanged.
    QTest::newRow("tag in capitals") << first + "_" + Tag.toUpper() + "_s---.json" << false << false << 0;
    QTest::newRow("tag too short") << first + "_" + Tag.left(31) + "_s---.json" << false << false << 0;
    // The digits fit the pattern, but month 13, day 99 is no date.
    QTest::newRow("no such day") << "20261399T100211.250Z_3f9a21c07b1e_4711_3.json" << false << false << 0;
    QTest::newRow("half written") << first + ".json.part" << false << false << 0;
    QTest::newRow("foreign") << "notes.json" << false << false << 0;
}

void TstRecordName::parsesBothLayouts() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(bool, tagged);
    QFETCH(int, kinds);
    const std::optional<RecordName> parsed = ParseRecordFileName(name);
    QCOMPARE(parsed.has_value(), valid);
    QCOMPARE(IsRecordFileName(name), valid);
    // Rejected rows end here, since everything below dereferences parsed.
    if (!parsed)
        return;
    // These literals spell out the fields of first, so a valid row must be built on it.
    QCOMPARE(parsed->at, QDateTime(QDate(2026, 12, 15), QTime(10, 2, 11, 250), Qt::UTC));
    QCOMPARE(parsed->pcId, QStringLiteral("3f9a21c07b1e"));
    QCOMPARE(parsed->process, 4711);
    QCOMPARE(parsed->counter, 3u);
    QCOMPARE(parsed->content.has_value(), tagged);
    if (tagged) {
        QCOMPARE(parsed->content->panelTag.toHex(), Tag.toLatin1());
        QCOMPARE(parsed->content->kinds.Bits(), kinds);
    }
    // Written again from what was parsed, the same name.
    QCOMPARE(RecordFileName(parsed->at, parsed->pcId, parsed->process, parsed->counter, parsed->content),
             name);
}

// Keys with path parts, characters Windows forbids, device names, control characters, any length: every
// name is plain ASCII of a bounded length, parses back to the key's tag, and no two keys share a name.
void TstRecordName::hostileKeysMakePlainNames() {
    // Some keys are close on purpose: two differ only in case, one extends another, and the last
    // imitates the tail of a tagged name.
    const QStringList keys{QStringLiteral("ПУЛЬТ-7"),
                           QStringLiteral("ПУЛЬТ-7~3f9a"),
                           QStringLiteral("пульт-7"),
                           QStringLiteral("../../etc/passwd"),
                           QStringLiteral("a\\b:c*d?e\"f<g>h|i"),
                           QStringLiteral("CON"),
                           QStringLiteral("nul.json"),
                           QString(QChar(0)) + QStringLiteral("x\n\t"),
                           QString(300, QLatin1Char('W')),
                           QStringLiteral("x_0123456789abcdef0123456789abcdef_sflb.json")};
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z._-]{1,120}$"));
    QSet<QString> names;
    for (const QString& key : keys) {
        RegisterRecord r;
        r.at = At(15, 10);
        r.panel = key;
        r.pc = Pc("pc");
        r.after = Panel(key, r.at);
        // Time, PC, process and counter are the same for every key, so only the tag can keep the
        // names apart.
        const QString name = RecordFileName(r.at, r.pc.id, 1, 1, ContentTagOf(r));
        QVERIFY2(plain.match(name).hasMatch(), qPrintable(name));
        const std::optional<RecordName> parsed = ParseRecordFileName(name);
        QVERIFY2(parsed && parsed->content, qPrintable(name));
        QCOMPARE(parsed->content->panelTag, PanelTag(key));
        // The record has only its after state, with no firmware, line or backup.
        QCOMPARE(parsed->content->kinds, RecordKinds{.state = true});
        names.insert(name);
    }
    // The set merges equal names, so a smaller size means two keys collided.
    QCOMPARE(names.size(), keys.size());
}

QTEST_GUILESS_MAIN(TstRecordName)
#include "tst_record_name.moc"
