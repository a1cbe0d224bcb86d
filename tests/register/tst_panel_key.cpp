// Which panel a reading belongs to: panels keyed by their identifier, and those that share one told apart
// by the port they are read on and the states they were left in.
#include "register/panel_key.h"

#include <QTest>

// Lets a KeyQuestion travel in a QTest column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(KeyQuestion)

namespace {

// Zero bytes are still a state to compare, unlike the empty QByteArray() that one row uses for a
// panel not read back.
const QByteArray S0 = QByteArray(32, '\0'); // the factory state
const QByteArray S1 = QByteArray(32, '\1');
const QByteArray S2 = QByteArray(32, '\2');
const QString Me = QStringLiteral("aaaaaaaaaaaa");
const QString Other = QStringLiteral("bbbbbbbbbbbb");
const QDateTime Now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

// Leaves lastOnPort, sameIdentifier and takenKeys for the row to fill in as needed. Each row
// starts from a fresh call, so nothing carries over from the row before.
KeyQuestion Reading(const QByteArray& state, const QString& port = QStringLiteral("/dev/ttyUSB1")) {
    KeyQuestion q;
    q.identifier = QStringLiteral("P7");
    q.state = state;
    q.pcId = Me;
    q.port = port;
    q.at = Now;
    q.mark = "record-1";
    return q;
}

KnownPanel Known(const QString& key, const QByteArray& state, const QString& pc, const QString& port,
                 int minutesAgo) {
    return {key, state, pc, port, Now.addSecs(-60 * minutesAgo)};
}

LastOnPort Last(const QString& key, const QByteArray& state, int minutesAgo, bool changed = true) {
    return {key, QStringLiteral("P7"), state, changed, Now.addSecs(-60 * minutesAgo)};
}

} // namespace

class TstPanelKey : public QObject {
    Q_OBJECT
private slots:
    void decides_data();
    void decides();
};

void TstPanelKey::decides_data() {
    QTest::addColumn<KeyQuestion>("question");
    QTest::addColumn<QString>("key"); // "P7~…": a new marked key
    KeyQuestion q = Reading(S1);
    QTest::newRow("the first panel of an identifier is keyed by it") << q << "P7";

    q = Reading(S1);
    q.lastOnPort = Last(QStringLiteral("P7~c0de"), S1, 1);
    q.sameIdentifier = {Known(QStringLiteral("P7"), S1, Other, QStringLiteral("COM3"), 120),
                        Known(QStringLiteral("P7~c0de"), S1, Me, QStringLiteral("/dev/ttyUSB1"), 1)};
    q.takenKeys = {QStringLiteral("P7"), QStringLiteral("P7~c0de")};
    QTest::newRow("a reading after a job on its port, in the state the job left, continues it")
        << q << "P7~c0de";

    q = Reading(S2);
    // An empty state leaves nothing to compare S2 with, so the job two minutes ago on this port
    // decides. With P7 taken and no known panels, ignoring that job would give a new marked key.
    q.lastOnPort = Last(QStringLiteral("P7~c0de"), QByteArray(), 2);
    q.takenKeys = {QStringLiteral("P7"), QStringLiteral("P7~c0de")};
    QTest::newRow("after a job that did not read the panel back, whatever it shows") << q << "P7~c0de";

    q = Reading(S2);
    // The port was left in S1 but now shows S2, which rules out its last panel; P7, left in S2
    // five hours ago on another PC, matches.
    q.lastOnPort = Last(QStringLiteral("P7~c0de"), S1, 2);
    q.sameIdentifier = {Known(QStringLiteral("P7"), S2, Other, QStringLiteral("COM3"), 300)};
    q.takenKeys = {QStringLiteral("P7"), QStringLiteral("P7~c0de")};
    QTest::newRow("another state on the same port: the panel that was left in it") << q << "P7";

    q = Reading(S1);
    // The state agrees with the port's last panel, but 45 minutes is too long ago for the port to
    // count. The state then picks P7, seen at 11:50.
    q.lastOnPort = Last(QStringLiteral("P7~c0de"), S1, 45);
    q.sameIdentifier = {Known(QStringLiteral("P7"), S1, Other, QStringLiteral("COM3"), 10)};
    q.takenKeys = {QStringLiteral("P7"), QStringLiteral("P7~c0de")};
    QTest::newRow("the same port an hour later follows the states, not the port") << q << "P7";

    q = Reading(S1);
    q.sameIdentifier = {Known(QStringLiteral("P7"), S1, Other, QStringLiteral("COM3"), 60 * 24)};
    q.takenKeys = {QStringLiteral("P7")};
    QTest::newRow("the last state of a known panel is that panel") << q << "P7";

    q = Reading(S0);
    // Both match S0; 90 minutes ago is 10:30 and 30 minutes ago is 11:30, so P7~1111 wins.
    q.sameIdentifier = {Known(QStringLiteral("P7"), S0, Other, QStringLiteral("COM3"), 90),
                        Known(QStringLiteral("P7~1111"), S0, Other, QStringLiteral("COM4"), 30)};
    q.takenKeys = {QStringLiteral("P7"), QStringLiteral("P7~1111")};
    QTest::newRow("two panels left in that state: the one seen last") << q << "P7~1111";

    q = Reading(S0, QStringLiteral("/dev/ttyUSB1"));
    // The state matches, but this same PC saw P7 on ttyUSB0 a minute ago, too recently to take it
    // for a moved cable. The next row changes only the age, to 60 minutes, and there the match
    // holds.
    q.sameIdentifier = {Known(QStringLiteral("P7"), S0, Me, QStringLiteral("/dev/ttyUSB0"), 1)};
    q.takenKeys = {QStringLiteral("P7")};
    QTest::newRow("factory panels on two ports of a bench are two panels") << q << "P7~…";

    q = Reading(S0, QStringLiteral("/dev/ttyUSB1"));
    q.sameIdentifier = {Known(QStringLiteral("P7"), S0, Me, QStringLiteral("/dev/ttyUSB0"), 60)};
    q.takenKeys = {QStringLiteral("P7")};
    QTest::newRow("the cable moved to another port an hour later: the same panel") << q << "P7";

    q = Reading(S2);
    q.sameIdentifier = {Known(QStringLiteral("P7"), S1, Other, QStringLiteral("COM3"), 5)};
    q.takenKeys = {QStringLiteral("P7")};
    QTest::newRow("a state no panel of the identifier was left in starts another") << q << "P7~…";

    q = Reading(S1);
    // No known panel is listed for the identifier, yet its bare key is taken, and that alone
    // forces a mark.
    q.takenKeys = {QStringLiteral("P7")};
    QTest::newRow("the identifier's key held by a panel renamed since") << q << "P7~…";

    q = Reading(S1);
    // A mark is added even with no taken keys: the bare key would be an empty string.
    q.identifier = QString();
    QTest::newRow("no identifier: always marked") << q << "~…";
}

void TstPanelKey::decides() {
    QFETCH(KeyQuestion, question);
    QFETCH(QString, key);
    const QString decided = DecidePanelKey(question);
    if (!key.endsWith(QStringLiteral("…"))) {
        QCOMPARE(decided, key);
        return;
    }
    // Dropping the ellipsis turns "P7~…" into "P7~", so the decided key must have seven
    // characters, four of them after the tilde; for "~…" it has five.
    const QString prefix = key.chopped(1);
    QVERIFY2(decided.startsWith(prefix) && decided.size() == prefix.size() + 4, qPrintable(decided));
    QVERIFY(!question.takenKeys.contains(decided));
    // Another record gives another mark.
    KeyQuestion other = question;
    // Only the mark differs between the two questions, so a different key shows that the decision
    // depends on it.
    other.mark = "record-2";
    QVERIFY(DecidePanelKey(other) != decided);
}

QTEST_GUILESS_MAIN(TstPanelKey)
#include "tst_panel_key.moc"
