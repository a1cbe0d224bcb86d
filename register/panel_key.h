// Which panel a reading belongs to. Panels are keyed by their identifier; where several share one (factory
// defaults) they are told apart as far as the records allow:
//   1. a reading that follows a record on the same PC and port (within ContinueSeconds) continues that
//      record's panel when it shows the state that record left, or when that record was a job that may
//      have changed the panel without reading it back;
//   2. otherwise a reading that shows the last known state of a panel with its identifier is that panel,
//      unless that panel was seen on another port of this PC within ElsewhereSeconds (one panel is at one
//      port at a time: five factory panels on a bench are five panels);
//   3. a reading that matches no known state of its identifier starts another panel: keyed by the
//      identifier when no panel has that key yet, otherwise by the identifier, "~" and a mark.
// The key is decided once, when a record is written, and kept in it: a panel's key never changes however
// records from other PCs merge in later, so its backups stay in one folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A panel as the register knows it last.
struct KnownPanel {
    QString key;
    QByteArray state; // StateHash of its last known state
    QString pcId;     // where it was seen last
    QString port;
    QDateTime lastAt;
};

// The last record written for a port of this PC.
struct LastOnPort {
    QString key;
    QString identifier;
    QByteArray state;     // the state that record left; empty when it did not read the panel at its end
    bool changed = false; // a job that sent commands that change the panel
    QDateTime at;
};

struct KeyQuestion {
    QString identifier;
    QByteArray state;
    QString pcId;
    QString port;
    QDateTime at;
    std::optional<LastOnPort> lastOnPort;
    QList<KnownPanel> sameIdentifier; // panels whose last known identifier is this one
    QSet<QString> takenKeys;          // every key of the register
    QByteArray mark;                  // something unique to this record (its file name), for a new key
};

inline constexpr int ContinueSeconds = 30 * 60;
inline constexpr int ElsewhereSeconds = 10 * 60;

QString DecidePanelKey(const KeyQuestion& question);
