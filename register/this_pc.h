// This PC as the register names it: a name people know (the host name), an id that tells PCs apart in
// record file names, and the user working on it.
#pragma once

#include <QString>

struct PcIdentity {
    QString name; // host name
    QString id;   // 12 lowercase hex digits
    QString user; // login name, may be empty

    bool operator==(const PcIdentity&) const = default;
};

PcIdentity ThisPc();
