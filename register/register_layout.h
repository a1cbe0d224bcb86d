// Where the register keeps what: under the data folder (which may be a team's share) the record files, the
// files kept by content and the backups; on this PC only, the index that makes asking fast.
//
//   <data>/register/records/<yyyy-MM>/<UTC time>_<PC id>_<process>_<n>_<panel tag>_<kinds>.json
//                                                                   one file per event (record_name.h); files
//                                                                   named without the last two parts, as
//                                                                   older versions wrote them, are read whole
//   <data>/register/files/<first two hex digits>/<SHA-256>                    every uploaded file, once
//   <data>/backups/<panel key>/<order>-<UTC time>.json                         backups (BackupStore)
//   <cache>/ostrand/register-<hash of the records folder>.sqlite             the index, per PC
#pragma once

#include <QString>

struct RegisterLayout {
    explicit RegisterLayout(const QString& dataFolder);

    QString data;
    QString records;
    QString contents;
    QString backups;
    // The index lives in this PC's cache folder (~/.cache/ostrand): a database on a network share would
    // be locked and rewritten by every PC at once, while the record files beside it need no locks.
    QString index;
};
