// `ports --watch` starts with the built-in ports present: those sysfs shows a UART behind, not every device
// node the kernel made.
#include "cli/commands/port_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstBuiltinPorts : public QObject {
    Q_OBJECT
private slots:
    void onlyThoseWithAUart() {
        QTemporaryDir sys;
        // ttyS0 and ttyS3 have a UART, ttyS1 is a node with none, ttyS20 lies beyond COM16.
        for (const auto& [uart, type] :
             {std::pair{0, "4"}, std::pair{1, "0"}, std::pair{3, "4"}, std::pair{20, "4"}}) {
            const QString folder = sys.filePath(QStringLiteral("class/tty/ttyS%1").arg(uart));
            QVERIFY(QDir().mkpath(folder));
            QFile f(folder + QStringLiteral("/type"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(type) + '\n');
        }
        QCOMPARE(BuiltInPortsPresent(sys.path()), (QStringList{"COM1", "COM4"}));
        QTemporaryDir none;
        QCOMPARE(BuiltInPortsPresent(none.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstBuiltinPorts)
#include "tst_builtin_ports.moc"
