// The three rules of panel_key.h, in order.
#include "register/panel_key.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

// Both ends count; a `later` that falls a second or more before `earlier` gives a negative gap and
// fails.
bool Within(const QDateTime& earlier, const QDateTime& later, int seconds) {
    const qint64 gap = earlier.secsTo(later);
    return gap >= 0 && gap <= seconds;
}

QString NewKey(const KeyQuestion& q) {
    const QString base = q.identifier.trimmed().isEmpty() ? QString() : q.identifier;
    if (!base.isEmpty() && !q.takenKeys.contains(base))
        return base;
    const QString mark =
        QString::fromLatin1(QCryptographicHash::hash(q.mark, QCryptographicHash::Sha256).toHex());
    // The mark grows a digit at a time until the key is free: with X~3fa9 taken, the next try is
    // X~3fa9c. A blank identifier leaves the base empty, so its keys start with the tilde.
    for (int digits = 4; digits < mark.size(); ++digits) {
        const QString key = base + QLatin1Char('~') + mark.left(digits);
        if (!q.takenKeys.contains(key))
            return key;
    }
    return base + QLatin1Char('~') + mark;
}

} // namespace

QString DecidePanelKey(const KeyQuestion& q) {
    if (const std::optional<LastOnPort>& last = q.lastOnPort;
        last && last->identifier == q.identifier && Within(last->at, q.at, ContinueSeconds) &&
        (last->state == q.state || (last->changed && last->state.isEmpty())))
        return last->key;

    QList<KnownPanel> same;
    for (const KnownPanel& p : q.sameIdentifier) {
        // A matching panel seen 5 minutes ago on another port of this PC is passed over; after 11
        // minutes, or on the same port, it is a candidate.
        const bool elsewhere =
            p.pcId == q.pcId && p.port != q.port && Within(p.lastAt, q.at, ElsewhereSeconds);
        if (p.state == q.state && !elsewhere)
            same << p;
    }
    // Several may match; the one seen last wins.
    if (!same.isEmpty())
        return std::max_element(same.begin(), same.end(),
                                [](const KnownPanel& a, const KnownPanel& b) { return a.lastAt < b.lastAt; })
            ->key;
    return NewKey(q);
}
