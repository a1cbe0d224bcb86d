// Builds the commands of one upload; every payload stays within one queued command.
#include "filestore/file_upload.h"

#include "filestore/file_type_name.h"
#include "link/message_types.h"
#include "link/text_1251.h"
#include "link/wire_bytes.h"
#include "texts/link_texts.h"

#include <algorithm>
#include <cstring>

namespace {

// The panel's name field holds at most 255 characters; paths longer than this are replaced by the bare name.
constexpr qsizetype MaxNameChars = 255;
constexpr qsizetype MaxWholePathChars = 200;

// Where the count of an intersection file's ring sits, and where its data area starts.
constexpr qsizetype RingStart = 1024;
constexpr qsizetype RingCountAt = 1029;

// Works on QStringView and on encoded bytes alike. The result is the index after the last
// separator: 5 for "C:\a\b.KTS", 0 when there is none, and the full length when the path ends in
// one.
template <typename Text> qsizetype LastComponentStart(const Text& path) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto c = path[i];
        if (c == '/' || c == '\\' || c == ':')
            start = i + 1;
    }
    return start;
}

// Length counts the type byte as well as the payload. The copy has no bound of its own, so callers
// must keep size within the payload array.
QueuedCommand MakeCommand(MsgType type, const char* payload, int size) {
    QueuedCommand c{};
    c.Length = static_cast<std::uint8_t>(1 + size);
    c.Type = TypeCode(type);
    std::memcpy(c.Payload, payload, static_cast<std::size_t>(size));
    return c;
}

} // namespace

// The name length goes out as one byte, so Name must not exceed 255 bytes. A 5-byte name gives 12
// bytes in all.
QByteArray TBlockDescription::Bytes() const {
    QByteArray out;
    out.reserve(WireSize());
    AppendU16(out, TypeCode);
    AppendU16(out, TotalSize);
    out.append(char(Name.size())).append(Name);
    AppendU16(out, DataSize);
    return out;
}

UploadKind UploadKindForPath(const QString& path) {
    const QStringView last = QStringView(path).mid(LastComponentStart(path));
    // Searching only the last component keeps a dot in a folder name from passing as an extension.
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString ext = last.mid(dot).toString();
    for (QChar& c : ext) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    if (ext == u".KTS")
        return {ftProgram, false};
    if (ext == u".K0" || ext == u".K1")
        return {ftCrossingUpk5, true};
    if (ext == u".T2S")
        return {ftTimer2YearPlan, false};
    if (ext == u".YP1")
        return {ftAsuddYearPlan, false};
    return {};
}

QByteArray StoredFileName(const QString& fullPath) {
    // One byte per character in the code page, so the length rules count bytes of the encoded path.
    const QByteArray path = ToWin1251(fullPath);
    QByteArray name = path.left(MaxNameChars);
    if (name.size() > MaxWholePathChars)
        name = path.mid(LastComponentStart(path)).left(MaxNameChars);
    // The cut above leaves at most 255 bytes, which is already odd, so padding never exceeds that
    // limit.
    if (name.size() % 2 == 0)
        name.append(' ');
    return name;
}

QString UploadPathForStoredName(const QString& storedName) {
    if (storedName.endsWith(QLatin1Char(' '))) {
        const QString unpadded = storedName.chopped(1);
        // The space goes only if storing the shorter name would put it back. "ab.KTS " becomes
        // "ab.KTS", while "abc " stays, because "abc" is odd already and would get no padding. A
        // space left on would make the extension ".KTS ", which matches no type.
        if (StoredFileName(unpadded) == ToWin1251(storedName))
            return unpadded;
    }
    return storedName;
}

std::optional<QByteArray> ExtractRingData(const QByteArray& file) {
    // Both count bytes must exist, so the file needs at least 1031 bytes; that also puts the
    // starting position 1024 inside it.
    if (file.size() < RingCountAt + 2)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    const int count = bytes[RingCountAt] | (bytes[RingCountAt + 1] << 8);
    QByteArray data(count, Qt::Uninitialized);
    qsizetype pos = RingStart;
    // With a 1040-byte file and a count of 20, the first 16 bytes come from 1024 to 1039 and the
    // last 4 from 0 to 3.
    for (int i = 0; i < count; ++i) {
        data[i] = file[pos];
        if (++pos == file.size())
            pos = 0;
    }
    return data;
}

QString UploadRefusalText(UploadRefusal refusal) {
    switch (refusal) {
    case UploadRefusal::urNone:
        return {};
    case UploadRefusal::urTooLarge:
        return Texts::UploadTooLarge();
    case UploadRefusal::urNameTooLong:
        return Texts::UploadNameTooLong();
    case UploadRefusal::urCrossingDamaged:
        return Texts::UploadOrganisationDamaged();
    }
    return {};
}

// Ring extraction comes first because the sizes and blocks describe the extracted data, not the
// file on disk. Each refusal returns before a command is added, so Commands is either complete or
// empty.
FileUpload BuildFileUpload(const QString& fullPath, const QByteArray& contents, std::int32_t freeSpace) {
    FileUpload up;
    const UploadKind kind = UploadKindForPath(fullPath);
    QByteArray data = contents;
    if (kind.RingExtract) {
        std::optional<QByteArray> ring = ExtractRingData(contents);
        if (!ring) {
            up.Refusal = UploadRefusal::urCrossingDamaged;
            return up;
        }
        data = std::move(*ring);
    }

    TBlockDescription& h = up.Header;
    h.TypeCode = kind.TypeCode;
    h.Name = StoredFileName(fullPath);
    // Checked before the header is copied into a command, since MakeCommand relies on it fitting.
    if (h.WireSize() > MaxCommandPayload) {
        up.Refusal = UploadRefusal::urNameTooLong;
        return up;
    }
    // Wide arithmetic: the 16-bit fields are filled only once the store is known to have room, and a
    // total that those fields could not hold is refused as well.
    const qint64 total = qint64(h.WireSize()) + data.size();
    // For an 11-byte name and 100 data bytes the header takes 18, the total is 118 and the store
    // must report at least 138 free.
    if (total + UploadSpaceReserve > freeSpace || total > 0xFFFF) {
        up.Refusal = UploadRefusal::urTooLarge;
        return up;
    }
    h.DataSize = static_cast<std::uint16_t>(data.size());
    h.TotalSize = static_cast<std::uint16_t>(total);

    // Rounds up, so 100 bytes need 4 blocks (32, 32, 32 and 4). Empty data needs none and leaves
    // AddFile alone.
    const qsizetype blocks = (data.size() + FileDataBlockSize - 1) / FileDataBlockSize;
    up.Commands.reserve(static_cast<std::size_t>(1 + blocks));
    const QByteArray header = h.Bytes();
    up.Commands.push_back(MakeCommand(MsgType::AddFile, header.constData(), int(header.size())));

    std::uint8_t block[BlockHeaderSize + FileDataBlockSize];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    for (qsizetype done = 0; done < data.size(); done += FileDataBlockSize) {
        const auto n = static_cast<std::uint8_t>(std::min<qsizetype>(FileDataBlockSize, data.size() - done));
        // Offsets count from the start of the stored file, header included: with an 18-byte header
        // the blocks go to 18, 50, 82 and so on.
        const int size = WriteBlockPayload(block, unsigned(h.WireSize() + done), n, {bytes + done, n});
        up.Commands.push_back(
            MakeCommand(MsgType::WriteFileData, reinterpret_cast<const char*>(block), size));
    }
    return up;
}
