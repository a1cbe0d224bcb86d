// Writing and reading the trace's lines. The reader checks every frame against its checksum and its name,
// so a trace damaged by hand or by a disk is refused rather than replayed wrongly.
#include "trace/trace_format.h"

#include "link/frame.h"
#include "link/message_types.h"

#include "userfile/user_file.h"

namespace {

// Turns trace records into text lines and reads such lines back. FormatTraceRecord builds one
// line; ParseTrace checks the header, then gives each record line to a LineParser made for it and
// carries the last accepted time forward, so that times cannot go back. Both directions share
// FrameLabel: the reader works the label out again from the bytes and compares it with the one in
// the line. Reading stops at the first bad line, with the reason in the error text and no records
// returned.
const QByteArray Magic = QByteArrayLiteral("ostrand-trace");
const QByteArray Damaged = QByteArrayLiteral("damaged");
const QByteArray Untyped = QByteArrayLiteral("untyped");

// The order of the tests matters. FrameView and IsFrameValid get a bare pointer without a length,
// so the minimum size and then the frame's own size are held against the bytes at hand first.
// Bytes left over after a frame fail too, since the sizes must be equal.
bool IsIntactFrame(const QByteArray& bytes) {
    return bytes.size() >= FrameOverhead &&
           bytes.startsWith(QByteArray::fromRawData(reinterpret_cast<const char*>(Signature.data()), 4)) &&
           bytes.size() == FrameView(bytes.constData()).size() &&
           IsFrameValid(reinterpret_cast<const std::uint8_t*>(bytes.constData()));
}

// Device names come from the system; a line break in one would split its record.
QString OneLine(const QString& text) {
    QString s = text;
    // One '?' replaces one character, so "a\nb" is written as "a?b" and is read back in that form.
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return s;
}

// Serves a single line: the number goes into its error messages, and Fail writes through the error
// pointer, which must therefore not be null.
class LineParser {
public:
    LineParser(int number, QString* error) : number_(number), error_(error) {}

    std::optional<TraceRecord> Parse(const QByteArray& line, std::int64_t notBefore) {
        // simplified() folds runs of blanks into one space, so the split yields no empty words
        // between fields.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 3)
            return Fail(QStringLiteral("a record needs a direction, a time and its contents"));
        TraceRecord r;
        if (words[0] == ">")
            r.direction = TraceDirection::HostToModem;
        else if (words[0] == "<")
            r.direction = TraceDirection::ModemToHost;
        else if (words[0] == "*")
            r.direction = TraceDirection::Port;
        else
            return Fail(QStringLiteral("unknown direction \"%1\"").arg(QString::fromUtf8(words[0])));
        bool ok = false;
        r.micros = words[1].toLongLong(&ok);
        // toLongLong also clears ok for a number too large for 64 bits.
        if (!ok || r.micros < 0)
            return Fail(QStringLiteral("bad time \"%1\"").arg(QString::fromUtf8(words[1])));
        if (r.micros > MaxTraceMicros)
            return Fail(QStringLiteral("time %1 is beyond a century of recording").arg(r.micros));
        // Equal times pass: frames completed by the same read are recorded with the same time.
        if (r.micros < notBefore)
            return Fail(QStringLiteral("time goes back (%1 after %2)").arg(r.micros).arg(notBefore));
        return r.direction == TraceDirection::Port ? PortEvent(r, line, words) : Bytes(r, words);
    }

private:
    std::optional<TraceRecord> Fail(const QString& what) {
        *error_ = QStringLiteral("line %1: %2").arg(number_).arg(what);
        return std::nullopt;
    }

    std::optional<TraceRecord> PortEvent(TraceRecord r, const QByteArray& line,
                                         const QList<QByteArray>& words) {
        // A device name with spaces gives more than four words, so only a lower bound is tested.
        // "open" without a device falls through to the error.
        if (words[2] == "open" && words.size() >= 4) {
            r.kind = TraceRecord::Kind::Open;
            // The device is the rest of the line as written.
            const QByteArray trimmed = line.trimmed();
            // In "* 0 open /dev/ttyUSB0" the match is at 3, and 3 + 6 = 9 is where the device
            // starts. The unsplit line is used because the words have lost any double spaces in
            // the name.
            r.device = QString::fromUtf8(trimmed.mid(trimmed.indexOf(" open ") + 6)).trimmed();
            return r;
        }
        if (words.size() == 3 && words[2] == "close") {
            r.kind = TraceRecord::Kind::Close;
            return r;
        }
        if (words.size() == 3 && words[2] == "lost") {
            r.kind = TraceRecord::Kind::Lost;
            return r;
        }
        return Fail(QStringLiteral("unknown port event"));
    }

    std::optional<TraceRecord> Bytes(TraceRecord r, const QList<QByteArray>& words) {
        const QByteArray& label = words.last();
        // Words 0 and 1 are the direction and time, and the last is the label. "< 22010 13 A7
        // damaged" has five words, so i takes 2 and 3; a line of three words leaves no bytes and
        // is refused below.
        for (qsizetype i = 2; i + 1 < words.size(); ++i) {
            const QByteArray& hex = words[i];
            // The length is tested apart because toInt would also take "5" or "05C".
            bool ok = hex.size() == 2;
            const int value = ok ? hex.toInt(&ok, 16) : 0;
            if (!ok)
                return Fail(QStringLiteral("\"%1\" is not a byte in hex").arg(QString::fromUtf8(hex)));
            r.bytes.append(char(value));
        }
        if (r.bytes.isEmpty())
            return Fail(QStringLiteral("no bytes"));
        // Handled before the frame check, which noise or a broken frame could not pass.
        if (label == Damaged) {
            r.kind = TraceRecord::Kind::Damaged;
            return r;
        }
        if (!IsIntactFrame(r.bytes))
            return Fail(QStringLiteral("the bytes are no intact frame, yet not marked damaged"));
        if (label != FrameLabel(r.bytes))
            return Fail(QStringLiteral("the frame is %1, not %2")
                            .arg(QString::fromUtf8(FrameLabel(r.bytes)), QString::fromUtf8(label)));
        // The kind is still Frame, the default that Parse left in the record.
        return r;
    }

    int number_;
    QString* error_;
};

} // namespace

QByteArray TraceHeader() {
    return Magic + ' ' + QByteArray::number(TraceFormatVersion) + '\n';
}

// The size test comes first, so the view never looks for a type in bytes too short to hold one.
// The checksum is not looked at here; the reader does that before it asks for the label.
QByteArray FrameLabel(const QByteArray& frame) {
    if (frame.size() < MinTypedFrameSize || !FrameView(frame.constData()).typed())
        return Untyped;
    const std::uint8_t type = FrameView(frame.constData()).type();
    if (const char* name = MsgTypeName(type))
        return name;
    // Type 0x0A gives "a", then "0a", then "0A", hence "type-0A". The upper-casing covers the
    // digits only.
    return QByteArrayLiteral("type-") + QByteArray::number(type, 16).rightJustified(2, '0').toUpper();
}

QByteArray FormatTraceRecord(const TraceRecord& r) {
    QByteArray line;
    // The enumerators of TraceDirection are the marks themselves, so the cast yields '>', '<' or
    // '*', the characters Parse compares with.
    line.append(char(r.direction)).append(' ').append(QByteArray::number(r.micros)).append(' ');
    switch (r.kind) {
    case TraceRecord::Kind::Frame:
        line.append(r.bytes.toHex(' ').toUpper()).append(' ').append(FrameLabel(r.bytes));
        break;
    case TraceRecord::Kind::Damaged:
        line.append(r.bytes.toHex(' ').toUpper()).append(' ').append(Damaged);
        break;
    case TraceRecord::Kind::Open:
        line.append("open ").append(OneLine(r.device).toUtf8());
        break;
    case TraceRecord::Kind::Close:
        line.append("close");
        break;
    case TraceRecord::Kind::Lost:
        line.append("lost");
        break;
    }
    return line.append('\n');
}

std::optional<QList<TraceRecord>> ParseTrace(const QByteArray& text, QString* error) {
    // A split returns at least one item even for empty text, so first() below is valid and an
    // empty file is refused as having no header.
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> header = lines.first().trimmed().split(' ');
    if (header.size() != 2 || header[0] != Magic) {
        *error =
            QStringLiteral("line 1: not a traffic trace (it starts \"%1 N\")").arg(QString::fromUtf8(Magic));
        return std::nullopt;
    }
    bool ok = false;
    const int version = header[1].toInt(&ok);
    if (!ok || version != TraceFormatVersion) {
        *error = QStringLiteral("line 1: trace version %1 cannot be read (this program reads version %2)")
                     .arg(QString::fromUtf8(header[1]))
                     .arg(TraceFormatVersion);
        return std::nullopt;
    }
    QList<TraceRecord> records;
    std::int64_t last = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::optional<TraceRecord> r = LineParser(int(i + 1), error).Parse(line, last);
        if (!r)
            return std::nullopt;
        last = r->micros;
        records.append(*r);
    }
    return records;
}

std::optional<QList<TraceRecord>> ReadTraceFile(const QString& path, QString* error) {
    const UserFile file = ReadUserFile(path, MaxTraceFileBytes);
    if (!file.ok()) {
        *error = UserFileProblemText(path, file, MaxTraceFileBytes);
        return std::nullopt;
    }
    return ParseTrace(file.contents, error);
}
