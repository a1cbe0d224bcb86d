// The id hashes the machine's own id (/etc/machine-id, the Windows MachineGuid) with its host name: PCs
// cloned from one image keep their machine id but are renamed. Names stay unique through the process id
// and a counter as well, and a name that is taken all the same is never overwritten (NewOnly).
#include "register/this_pc.h"

#include <QCryptographicHash>
#include <QSysInfo>

PcIdentity ThisPc() {
    PcIdentity pc;
    pc.name = QSysInfo::machineHostName();
    const QByteArray seed = QSysInfo::machineUniqueId() + '/' + pc.name.toUtf8();
    pc.id = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(12));
    pc.user = qEnvironmentVariable("USER");
    if (pc.user.isEmpty())
        pc.user = qEnvironmentVariable("USERNAME");
    return pc;
}
