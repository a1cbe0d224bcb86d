// Mapping of "COMn" names to serial devices.
#include "port/port_names.h"

#include <QRegularExpression>

QString DeviceForPortName(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,3})$"));
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return name;
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
#endif
}
