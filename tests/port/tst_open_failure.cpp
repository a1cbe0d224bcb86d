// Why a port did not open: the refusal's message stays the program's own, and the system's reason is told
// apart (a port another open holds, a path that does not exist, a device the user may not open, a file that
// is no port), with the holder of a busy port found through its lock file or its open descriptor. The
// details go to the ostrand.port category, which is silent unless asked.
#include "link/log_categories.h"
#include "port/comm32.h"
#include "port/open_failure.h"
#include "sim/pseudo_terminal.h"
#include "texts/port_texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How the name that will be refused is prepared; the switch in reasonOfARefusedOpen() carries each
// one out.
enum class Setup { HeldByAnotherOpen, DoesNotExist, NoPermission, RegularFile };

// The kernel's name for this process, which the holder's name is compared with. The kernel keeps
// at most 15 characters, so a program called tst_open_failure reads as tst_open_failur. The entry
// ends in a newline, hence the trimming; where it cannot be read the result is empty.
QString OwnProgram() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

struct Captured {
    QString category;
    QString text;
};

// A message handler is a plain function and cannot carry state, so the list lives in a static that
// Capture() and the test both reach.
QList<Captured>& Messages() {
    static QList<Captured> messages;
    return messages;
}

// The category pointer may be null for a message without one, so it is replaced by an empty
// string.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    Messages().append({QString::fromLatin1(context.category ? context.category : ""), text});
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace. It lets the enum serve as the type
// of a test column.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(OpenFailureKind)

class TstOpenFailure : public QObject {
    Q_OBJECT
private slots:
    void reasonOfARefusedOpen_data();
    void reasonOfARefusedOpen();
    void holderFromItsLockFile_data();
    void holderFromItsLockFile();
    void holderFromItsOpenDescriptor();
    void detailsOnlyWhenAskedFor();
};

// Three of the rows throw the same text, so only the kind tells them apart; a regular file has a
// text of its own.
void TstOpenFailure::reasonOfARefusedOpen_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<OpenFailureKind>("kind");
    QTest::addColumn<QString>("thrown");
    QTest::newRow("pseudo-terminal held by another open")
        << Setup::HeldByAnotherOpen << OpenFailureKind::Busy << Texts::PortCannotBeOpened();
    QTest::newRow("path that does not exist")
        << Setup::DoesNotExist << OpenFailureKind::NotFound << Texts::PortCannotBeOpened();
    QTest::newRow("device without permission")
        << Setup::NoPermission << OpenFailureKind::Permission << Texts::PortCannotBeOpened();
    QTest::newRow("a regular file") << Setup::RegularFile << OpenFailureKind::NotSerialPort
                                    << Texts::NotComPort();
}

void TstOpenFailure::reasonOfARefusedOpen() {
    QFETCH(Setup, setup);
    QFETCH(OpenFailureKind, kind);
    QFETCH(QString, thrown);
    PseudoTerminal line;
    QVERIFY2(line.IsValid(), qPrintable(line.ErrorString()));
    QTemporaryDir dir;
    TComm32 holder;
    QString name;
    switch (setup) {
    case Setup::HeldByAnotherOpen:
        name = line.SlavePath();
        holder.CommPort = name;
        holder.Open();
        break;
    case Setup::DoesNotExist:
        // The folder has just been made and is empty, so the name cannot exist, whatever adapters
        // the machine has.
        name = dir.filePath(QStringLiteral("ttyUSB9"));
        break;
    case Setup::NoPermission:
        // Permission bits do not stop root, so the open would succeed and the row would prove
        // nothing.
        if (::geteuid() == 0)
            QSKIP("root may open any device");
        name = line.SlavePath();
        // Mode 0 shuts out the owner as well, which is the user running the test.
        QVERIFY(::chmod(QFile::encodeName(name).constData(), 0) == 0);
        break;
    case Setup::RegularFile:
        name = dir.filePath(QStringLiteral("ttyUSB0"));
        // A declaration without braces is allowed here because this is the last case; a label
        // added below it would jump over the initialisation and not compile.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        break;
    }
    // The port reports the device behind any links. A path that does not exist has no canonical
    // form, and canonicalFilePath() would return an empty string, so the name itself is expected.
    const QString device = QFileInfo(name).exists() ? QFileInfo(name).canonicalFilePath() : name;

    TComm32 port;
    port.CommPort = name;
    try {
        port.Open();
        QFAIL("the port opened");
    } catch (const ECommsError& e) {
        // The exception carries only the program's own message; the system's reason is read from
        // the port object afterwards, so the port must outlive the catch.
        QCOMPARE(e.Message(), thrown);
    }
    QCOMPARE(port.LastOpenDevice(), device);
    const OpenFailure f = LastOpenFailure(port);
    QCOMPARE(f.kind, kind);
    QCOMPARE(f.device, device);
    if (kind == OpenFailureKind::Busy) {
        QVERIFY(f.holder);
        // Both port objects live in this process, so the holder found is the test itself.
        QCOMPARE(f.holder->pid, QCoreApplication::applicationPid());
        QCOMPARE(OpenFailureReason(f), Texts::PortBusyBy(device, OwnProgram(), f.holder->pid));
        QCOMPARE(OpenFailureRemedy(f), Texts::RemedyPortBusyBy(OwnProgram(), f.holder->pid));
    } else {
        QVERIFY(!f.holder);
    }
    if (kind == OpenFailureKind::Permission)
        QVERIFY(OpenFailureRemedy(f).contains(QStringLiteral("sudo usermod -aG dialout $USER")));
    if (kind == OpenFailureKind::NotFound)
        QCOMPARE(OpenFailureReason(f), Texts::PortNotFound(device));

    // A later open that works forgets the reason.
    if (setup == Setup::HeldByAnotherOpen) {
        // The holder has to let go first; the same port object is then opened again, to show that
        // the error kept from the refusal is replaced.
        holder.Close();
        port.Open();
        QCOMPARE(port.LastOpenError(), QSerialPort::NoError);
    }
}

void TstOpenFailure::holderFromItsLockFile_data() {
    QTest::addColumn<QByteArray>("content"); // of LCK..ttyUSB7; empty: no lock file
    QTest::addColumn<bool>("held");
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForFinished();
    const qint64 gone = ended.processId();
    // The PID is on the first line. The second line says ostrand, yet the name expected below is
    // the kernel's name for the process, not the one in the file.
    QTest::newRow("a live process") << QByteArray::number(QCoreApplication::applicationPid()) +
                                           "\nostrand\nhost\n"
                                    << true;
    QTest::newRow("a process that has ended") << QByteArray::number(gone) + "\n" << false;
    // Text that is no number must give no holder, rather than one with a PID of zero.
    QTest::newRow("no PID in it") << QByteArray("garbage\n") << false;
    QTest::newRow("no lock file") << QByteArray() << false;
}

void TstOpenFailure::holderFromItsLockFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, held);
    QTemporaryDir empty;
    QTemporaryDir locks;
    if (!content.isEmpty()) {
        // The file is named after the last part of the device path. It closes at the end of this
        // block, which writes the buffered content out before FindPortHolder() reads it.
        QFile lock(locks.filePath(QStringLiteral("LCK..ttyUSB7")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
    }
    // The first folder has no lock: every folder is looked in.
    const std::optional<PortHolder> holder =
        FindPortHolder(QStringLiteral("/dev/ttyUSB7"), {empty.path(), locks.path()});
    QCOMPARE(holder.has_value(), held);
    if (held)
        QCOMPARE(*holder, (PortHolder{QCoreApplication::applicationPid(), OwnProgram()}));
}

// A program that opens the device without QSerialPort leaves no lock file; its descriptor shows it.
void TstOpenFailure::holderFromItsOpenDescriptor() {
#ifndef Q_OS_LINUX
    QSKIP("open descriptors are read from /proc");
#endif
    PseudoTerminal line;
    QVERIFY2(line.IsValid(), qPrintable(line.ErrorString()));
    QTemporaryDir noLocks;
    // Checked before the open as well, so that the pseudo-terminal's own descriptors are known not
    // to count as a holder.
    QVERIFY(!FindPortHolder(line.SlavePath(), {noLocks.path()}));
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
    const int fd = ::open(QFile::encodeName(line.SlavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // The comparison below returns from the function when it fails; the guard closes the
    // descriptor in that case too.
    const auto closeIt = qScopeGuard([fd] { ::close(fd); });
    QCOMPARE(FindPortHolder(line.SlavePath(), {noLocks.path()}),
             (std::optional<PortHolder>{PortHolder{QCoreApplication::applicationPid(), OwnProgram()}}));
}

void TstOpenFailure::detailsOnlyWhenAskedFor() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyACM3"));
    // Each call uses a fresh port, swallows the refusal and returns its kind, so the same failure
    // can be run with the details off and then on.
    const auto refusedOpen = [&] {
        TComm32 port;
        port.CommPort = missing;
        try {
            port.Open();
        } catch (const ECommsError&) {
        }
        return ClassifyOpenFailure(port.LastOpenDevice(), port.LastOpenError()).kind;
    };
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    // The handler and the filter rules are global to the process, so both are put back however the
    // test ends.
    const auto restore = qScopeGuard([&] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
    });
    Messages().clear();
    QCOMPARE(refusedOpen(), OpenFailureKind::NotFound);
    // With the details off, not a single message may come, from whatever category.
    QVERIFY(Messages().isEmpty());

    EnableDiagnostics();
    QCOMPARE(refusedOpen(), OpenFailureKind::NotFound);
    QVERIFY(!Messages().isEmpty());
    // Every message captured is checked, so an unrelated warning from Qt during the open would
    // fail this too.
    for (const Captured& m : Messages())
        QCOMPARE(m.category, QStringLiteral("ostrand.port"));
    QVERIFY(Messages().first().text.contains(missing));
}

QTEST_GUILESS_MAIN(TstOpenFailure)
#include "tst_open_failure.moc"
