// Uploads: stored-file header, name and type rules, ring extract, size and name refusals, data blocks.
#include "filestore/file_type_name.h"
#include "filestore/file_upload.h"
#include "link/message_types.h"
#include "link/text_1251.h"

#include <QTest>

// Lets the enum travel in a QVariant, which the refusal column of a test table relies on.
Q_DECLARE_METATYPE(UploadRefusal)

namespace {

// Makes bytes that give away a block taken from the wrong place. The i / 251 term keeps the
// pattern from repeating every 256 bytes: with seed 0, byte 0 is 0, while byte 256 is 1792 + 1 =
// 1793, cut to 1.
QByteArray Pattern(int size, int seed = 0) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251 + seed) & 0xFF);
    return b;
}

// Length counts the type byte as well, so the payload is one byte shorter and Length must be at
// least 1. The bytes are copied.
QByteArray PayloadOf(const QueuedCommand& c) {
    return QByteArray(reinterpret_cast<const char*>(c.Payload), c.Length - 1);
}

// Checks AddFile + WriteFileData blocks against the data the panel should end up with, and returns the
// data the blocks carry, concatenated.
QByteArray CheckBlocks(const FileUpload& up) {
    // qFail only records a failure, and the QVERIFY macros can't be used in a function that
    // returns a value, so each check returns by hand with what was gathered so far.
    QByteArray carried;
    if (up.Commands.empty() || up.Commands[0].Type != TypeCode(MsgType::AddFile)) {
        QTest::qFail("no AddFile first", __FILE__, __LINE__);
        return carried;
    }
    if (PayloadOf(up.Commands[0]) != up.Header.Bytes()) {
        QTest::qFail("AddFile does not carry the header", __FILE__, __LINE__);
        return carried;
    }
    // Offsets count from the start of the stored file, header included, so the first data byte
    // belongs at WireSize().
    int expectedOffset = up.Header.WireSize();
    for (std::size_t i = 1; i < up.Commands.size(); ++i) {
        const QByteArray p = PayloadOf(up.Commands[i]);
        // Low byte first. The casts keep a byte of 0x80 or more from turning negative: offset 9968
        // is sent as F0 26, and F0 must count as 240.
        const int offset = std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8);
        const int n = std::uint8_t(p[2]);
        // Blocks must follow each other without gap or overlap and be exactly as long as they
        // announce. Only the last may hold fewer than 32 bytes, so a needlessly finer split fails
        // too.
        const bool ok = up.Commands[i].Type == TypeCode(MsgType::WriteFileData) && offset == expectedOffset &&
                        n >= 1 && n <= 32 && p.size() == 3 + n && (n == 32 || i + 1 == up.Commands.size());
        if (!ok) {
            QTest::qFail(qPrintable(QStringLiteral("bad data block %1").arg(i)), __FILE__, __LINE__);
            return carried;
        }
        carried += p.mid(3);
        expectedOffset += n;
    }
    return carried;
}

QString Repeat(QChar c, int n) {
    return QString(n, c);
}

} // namespace

// Checks what BuildFileUpload makes of a path, a file's bytes and the free space: either a
// refusal, or an AddFile command followed by WriteFileData blocks. The name and type rules are
// also tested alone, and CheckBlocks joins the blocks again for the slots that compare whole
// contents.
class TestFileUpload : public QObject {
    Q_OBJECT
private slots:
    // Spells out one upload byte by byte. The header is type (2), total size (2), name length (1),
    // name (11) and data size (2), 18 bytes, so the total is 118 = 0x76. The 138 bytes of free
    // space are just enough: the total and 20 more.
    void workedExample() {
        const QByteArray data = Pattern(100);
        const FileUpload up = BuildFileUpload(QStringLiteral("C:\\PLAN.YP1"), data, 138);
        QCOMPARE(up.Refusal, UploadRefusal::urNone);
        QCOMPARE(up.Commands.size(), std::size_t(5));
        QCOMPARE(up.Commands[0].Type, TypeCode(MsgType::AddFile));
        QCOMPARE(PayloadOf(up.Commands[0]), QByteArray::fromHex("0200 7600 0b 433a5c504c414e2e595031 6400"));
        const int offsets[] = {18, 50, 82, 114};
        for (int i = 0; i < 4; ++i) {
            const QueuedCommand& c = up.Commands[std::size_t(i + 1)];
            const int n = i < 3 ? 32 : 4;
            QCOMPARE(c.Type, TypeCode(MsgType::WriteFileData));
            QCOMPARE(int(c.Length), 1 + 3 + n);
            QByteArray expected;
            expected.append(char(offsets[i] & 0xFF)).append(char(offsets[i] >> 8)).append(char(n));
            expected += data.mid(i * 32, n);
            QCOMPARE(PayloadOf(c), expected);
        }
    }

    // C:\A.YP1 has 8 characters and is padded to 9, so the header takes 7 + 9 = 16 bytes in these
    // rows. With 10000 bytes free the largest file has 9964 bytes: 311 full blocks and one of 12.
    void dataBlocks_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("headerSize");
        QTest::newRow("empty file: AddFile only") << QStringLiteral("C:\\A.YP1") << 0 << 0 << 16;
        QTest::newRow("one byte") << QStringLiteral("C:\\A.YP1") << 1 << 1 << 16;
        QTest::newRow("32 bytes: one block") << QStringLiteral("C:\\A.YP1") << 32 << 1 << 16;
        QTest::newRow("33 bytes: 32 + 1") << QStringLiteral("C:\\A.YP1") << 33 << 2 << 16;
        QTest::newRow("largest under default space") << QStringLiteral("C:\\A.YP1") << 9980 - 16 << 312 << 16;
    }
    void dataBlocks() {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(int, blocks);
        QFETCH(int, headerSize);
        const QByteArray data = Pattern(size, 3);
        const FileUpload up = BuildFileUpload(path, data, 10000);
        QCOMPARE(up.Refusal, UploadRefusal::urNone);
        QCOMPARE(up.Header.WireSize(), headerSize);
        QCOMPARE(int(up.Header.DataSize), size);
        QCOMPARE(int(up.Header.TotalSize), size + headerSize);
        QCOMPARE(int(up.Commands.size()), 1 + blocks);
        QCOMPARE(CheckBlocks(up), data);
        // Commands[0] is AddFile, so index 2 is the second data block. L is the stored name's
        // length, 9: 7 other header bytes + 9 + 32 bytes of the first block = 48 = 0x30.
        if (size == 33)
            QCOMPARE(PayloadOf(up.Commands[2]).left(3), QByteArray::fromHex("3000 01")); // L + 39 = 48
    }

    // A path of up to 200 characters is kept whole; a longer one gives only what follows its last
    // separator, cut to 255 bytes. An even length then gets one space, which makes the header's
    // size even. The 200 is counted before padding, so such a path is stored as 201 bytes.
    void storedName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("name");
        const QString dir200 = QStringLiteral("C:\\") + Repeat(u'd', 189) + QStringLiteral("\\"); // 193 chars
        QTest::newRow("odd length kept") << QStringLiteral("C:\\PLAN.YP1") << QByteArray("C:\\PLAN.YP1");
        QTest::newRow("even length gets a space") << QStringLiteral("C:\\A.YP1") << QByteArray("C:\\A.YP1 ");
        QTest::newRow("200 chars kept whole")
            << dir200 + QStringLiteral("abc.YP1") << (dir200 + QStringLiteral("abc.YP1 ")).toLatin1();
        QTest::newRow("201 chars: file name alone")
            << dir200 + QStringLiteral("abcd.YP1") << QByteArray("abcd.YP1 ");
        QTest::newRow("unix separators")
            << QStringLiteral("/home/") + Repeat(u'u', 200) + QStringLiteral("/p.yp1") << QByteArray("p.yp1");
        QTest::newRow("colon separates")
            << Repeat(u'x', 199) + QStringLiteral("A:q.t2s") << QByteArray("q.t2s");
        QTest::newRow("path longer than 255, name cut to 255")
            << QStringLiteral("C:\\") + Repeat(u'n', 300) << QByteArray(255, 'n');
        QTest::newRow("cyrillic") << QStringLiteral("C:\\План.yp1")
                                  << QByteArray::fromHex("433a5ccfebe0ed2e797031");
        QTest::newRow("no windows-1251 form") << QStringLiteral("C:\\a✓.yp1") << QByteArray("C:\\a?.yp1");
    }
    void storedName() {
        QFETCH(QString, path);
        QFETCH(QByteArray, name);
        QCOMPARE(StoredFileName(path), name);
    }

    // A file uploaded again under the name the panel lists (a restore) is stored under the same name and
    // with the same type as when it was uploaded from its path.
    void uploadAgainUnderStoredName_data() { storedName_data(); }
    // The stored bytes become text again, padding included. Used as a path as it stands, the
    // 201-character name would pass the 200 limit and shrink to its file name, so
    // UploadPathForStoredName has to return a path that stores the same and keeps its type.
    void uploadAgainUnderStoredName() {
        QFETCH(QString, path);
        QFETCH(QByteArray, name);
        const QString listed =
            FromWin1251({reinterpret_cast<const std::uint8_t*>(name.constData()), std::size_t(name.size())});
        const QString again = UploadPathForStoredName(listed);
        QCOMPARE(StoredFileName(again), name);
        QCOMPARE(UploadKindForPath(again).TypeCode, UploadKindForPath(path).TypeCode);
    }

    // The extension runs from the last dot of the file name to its end and must match as a whole,
    // in either case; dots in directories don't count. The unknown ones here get type 0. The ring
    // flag, set for .K0 and .K1, marks files sent as an extract.
    void typeByExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<bool>("ring");
        QTest::newRow("plan.yp1") << QStringLiteral("C:\\plan.yp1") << 2 << false;
        QTest::newRow("PLAN.YP1") << QStringLiteral("C:\\PLAN.YP1") << 2 << false;
        QTest::newRow("plan.txt") << QStringLiteral("C:\\plan.txt") << 0 << false;
        QTest::newRow("no extension") << QStringLiteral("C:\\plan") << 0 << false;
        QTest::newRow("trailing dot") << QStringLiteral("C:\\plan.") << 0 << false;
        QTest::newRow("last dot counts") << QStringLiteral("C:\\plan.yp1.bak") << 0 << false;
        QTest::newRow(".K0") << QStringLiteral("C:\\x.K0") << 0x5550 << true;
        QTest::newRow(".k1") << QStringLiteral("/tmp/x.k1") << 0x5550 << true;
        QTest::newRow(".K10 is not .K1") << QStringLiteral("C:\\x.K10") << 0 << false;
        QTest::newRow(".KTS") << QStringLiteral("C:\\prog.kts") << 0x8000 << false;
        QTest::newRow(".T2S") << QStringLiteral("C:\\plan.T2S") << 1 << false;
        QTest::newRow("dot only in a directory") << QStringLiteral("C:\\dir.yp1\\plan") << 0 << false;
        QTest::newRow("dot only in a unix directory") << QStringLiteral("/home/a.k0/plan") << 0 << false;
        QTest::newRow("drive without backslash") << QStringLiteral("C:PLAN.YP1") << 2 << false;
        // Only a to z are upper-cased: the long s, whose Unicode capital is S, must not make ".KTS".
        QTest::newRow("non-ascii letter") << QStringLiteral("C:\\x.kt\u017F") << 0 << false;
    }
    void typeByExtension() {
        QFETCH(QString, path);
        QFETCH(int, typeCode);
        QFETCH(bool, ring);
        const UploadKind kind = UploadKindForPath(path);
        QCOMPARE(int(kind.TypeCode), typeCode);
        QCOMPARE(kind.RingExtract, ring);
    }

    // A .K1 file of the same 1100 bytes is reduced to a ring extract; .KTS has to carry them all.
    void wholeFileForOtherTypes() {
        const QByteArray data = Pattern(1100);
        const FileUpload up = BuildFileUpload(QStringLiteral("C:\\PROG.KTS"), data, 10000);
        QCOMPARE(up.Refusal, UploadRefusal::urNone);
        QCOMPARE(up.Header.TypeCode, ftProgram);
        QCOMPARE(CheckBlocks(up), data);
    }

    // A ring file keeps its count C at offsets 1029 and 1030. The data starts at 1024 and goes on
    // from offset 0 when the file ends: for 1100 bytes and C = 100, 76 bytes come from 1024 on and
    // 24 from the start. For 1031 bytes and C = 2000 it is 7 + 1031 + 962.
    void ringExtract_data() {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("positions"); // file offsets of the expected data, as ranges [from, to)
        QTest::newRow("1100 bytes, C = 100") << 1100 << 100 << QList<int>{1024, 1100, 0, 24};
        QTest::newRow("C = 0: empty data") << 1031 << 0 << QList<int>{};
        QTest::newRow("C = 5 stops before the count") << 1031 << 5 << QList<int>{1024, 1029};
        QTest::newRow("wraps more than once") << 1031 << 2000 << QList<int>{1024, 1031, 0, 1031, 0, 962};
    }
    void ringExtract() {
        QFETCH(int, fileSize);
        QFETCH(int, count);
        QFETCH(QList<int>, positions);
        QByteArray file = Pattern(fileSize, 11);
        // The count goes in before the expected data is cut out, since an extract of more than 5
        // bytes includes these offsets itself. C = 2000 is 0x07D0, stored as D0 07.
        file[1029] = char(count & 0xFF);
        file[1030] = char(count >> 8);
        QByteArray expected;
        for (int i = 0; i < positions.size(); i += 2)
            expected += file.mid(positions[i], positions[i + 1] - positions[i]);
        // Guards the table itself: the ranges of a row must add up to its count.
        QCOMPARE(expected.size(), count);

        const FileUpload up = BuildFileUpload(QStringLiteral("C:\\CROSS.K1"), file, 10000);
        QCOMPARE(up.Refusal, UploadRefusal::urNone);
        QCOMPARE(up.Header.TypeCode, ftCrossingUpk5);
        QCOMPARE(int(up.Header.DataSize), count);
        QCOMPARE(CheckBlocks(up), expected);
        if (count == 0)
            QCOMPARE(up.Commands.size(), std::size_t(1));
    }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("freeSpace");
        QTest::addColumn<UploadRefusal>("refusal");
        QTest::addColumn<QString>("text");
        const QString none;
        const QString tooLarge = QStringLiteral("Файл слишком большой");
        const QString longName = QStringLiteral("Имя файла слишком длинное");
        const QString damaged = QStringLiteral("Файл организации перекрестка повреждён");
        // These 202 characters rule out keeping the whole path, so the bare name's length alone
        // decides.
        const QString longDir = QStringLiteral("/") + Repeat(u'd', 200) + QStringLiteral("/");
        QTest::newRow("exactly enough space")
            << QStringLiteral("C:\\PLAN.YP1") << 100 << 138 << UploadRefusal::urNone << none;
        QTest::newRow("one byte short")
            << QStringLiteral("C:\\PLAN.YP1") << 100 << 137 << UploadRefusal::urTooLarge << tooLarge;
        // Even an empty file needs room for its 16-byte header.
        QTest::newRow("no free space, empty file")
            << QStringLiteral("C:\\A.YP1") << 0 << 0 << UploadRefusal::urTooLarge << tooLarge;
        // The header's size fields have 16 bits, so 65536 is refused however much space is free.
        QTest::newRow("data beyond 16-bit sizes")
            << QStringLiteral("C:\\A.YP1") << 65536 << 1000000 << UploadRefusal::urTooLarge << tooLarge;
        QTest::newRow("241-char bare name fits")
            << longDir + Repeat(u'n', 241) << 10 << 10000 << UploadRefusal::urNone << none;
        // The limit applies after padding: 241 characters make a header of 248 bytes and pass,
        // while 242 become 243, make 250 and are refused.
        QTest::newRow("242-char bare name padded to 243")
            << longDir + Repeat(u'n', 242) << 10 << 10000 << UploadRefusal::urNameTooLong << longName;
        QTest::newRow("243-char bare name")
            << longDir + Repeat(u'n', 243) << 10 << 10000 << UploadRefusal::urNameTooLong << longName;
        QTest::newRow("255-char bare name")
            << longDir + Repeat(u'n', 255) << 10 << 10000 << UploadRefusal::urNameTooLong << longName;
        // The count's second byte lies at offset 1030, so a ring file needs at least 1031 bytes.
        QTest::newRow(".K0 without its count")
            << QStringLiteral("C:\\X.K0") << 1030 << 10000 << UploadRefusal::urCrossingDamaged << damaged;
        QTest::newRow(".K1 without a data area")
            << QStringLiteral("C:\\X.K1") << 1000 << 10000 << UploadRefusal::urCrossingDamaged << damaged;
        QTest::newRow("empty .K0") << QStringLiteral("C:\\X.K0") << 0 << 10000
                                   << UploadRefusal::urCrossingDamaged << damaged;
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(int, freeSpace);
        QFETCH(UploadRefusal, refusal);
        QFETCH(QString, text);
        QByteArray data(size, '\x01'); // for ring files: count 0x0101
        const FileUpload up = BuildFileUpload(path, data, freeSpace);
        QCOMPARE(up.Refusal, refusal);
        QCOMPARE(UploadRefusalText(up.Refusal), text);
        if (refusal == UploadRefusal::urNone) {
            QCOMPARE(CheckBlocks(up), data);
            QVERIFY(up.Header.WireSize() <= MaxCommandPayload);
        } else {
            // A refusal leaves no commands behind, not even AddFile.
            QVERIFY(up.Commands.empty());
        }
    }
};

QTEST_APPLESS_MAIN(TestFileUpload)
#include "tst_file_upload.moc"
