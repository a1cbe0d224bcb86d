// The simulated panel's memory and its state file.
#include "sim/panel_device.h"

#include "link/text_1251.h"
#include "link/wire_bytes.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>

namespace {

// Unwritten file bytes read as erased flash.
constexpr char Erased = char(0xFF);

QByteArray Bytes(std::span<const std::uint8_t> s) {
    return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size()));
}

// Deterministic filler so the demo files hold the same plausible bytes on every run.
QByteArray Pattern(int size, std::uint32_t seed) {
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // The unsigned product wraps modulo 2^32 by design. The output takes bits 16 to 23, since
        // the lowest bits of such a generator repeat after very short periods.
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 16);
    }
    return out;
}

} // namespace

// Lays out type (2 bytes), total size (2), name length (1), name and data size (2), so the fixed
// part is 7 bytes. A 12-byte name with 16 bytes of data is padded to 13, giving a 20-byte header
// and a total of 36.
QByteArray MakeFileHeader(std::uint16_t type, const QByteArray& name1251, int dataSize) {
    // 255 is odd, so padding can never push the length past one byte: 254 becomes 255. An empty
    // name becomes a single blank.
    QByteArray name = name1251.left(255);
    if (name.size() % 2 == 0)
        name.append(' ');
    QByteArray h;
    AppendU16(h, type);
    AppendU16(h, dataSize + int(name.size()) + 7);
    h.append(char(name.size()));
    h.append(name);
    AppendU16(h, dataSize);
    return h;
}

PanelDevice::PanelDevice(int capacity)
    : capacity_(std::clamp(capacity, 0, MaxCapacity)), program_(ProgramSize, '\0') {}

PanelDevice PanelDevice::WithYearPlans(int count, int capacity) {
    PanelDevice d(capacity);
    for (int i = 0; i < count; ++i) {
        const QByteArray data = Pattern(16, i);
        const QByteArray header = MakeFileHeader(
            2, ToWin1251(QStringLiteral("ПЛАН %1.YP1").arg(i, 3, 10, QLatin1Char('0'))), int(data.size()));
        // The first refusal ends the loop, because the files are all the same size and no later
        // one would fit either.
        if (!d.AddFile(
                {reinterpret_cast<const std::uint8_t*>(header.constData()), std::size_t(header.size())}))
            break;
        // Offsets count from the start of the header, so the data begins at header.size(). This
        // must follow AddFile directly, as the write goes to the newest file.
        d.WriteFileData(int(header.size()),
                        {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())});
    }
    return d;
}

// data holds the contents alone; Stocked builds the header in front of them.
struct PanelDevice::StockedFile {
    std::uint16_t type;
    QString name;
    QByteArray data;
};

namespace {

// The constants of a panel in service: its identifier, clock correction, time zone, daylight saving on,
// annual plan 1 on the second stored file and plan 2 on the first.
PanelDevice::Constants InServiceConstants(const QString& identifier, std::int8_t correction,
                                          std::int16_t zone) {
    // The identifier has bytes 1 to 20, with its length in byte 0, so it must not exceed 20 bytes
    // in Windows-1251 or it would run into the correction at 21.
    const QByteArray id = ToWin1251(identifier);
    PanelDevice::Constants c{};
    c[0] = std::uint8_t(id.size());
    std::memcpy(c.data() + 1, id.constData(), std::size_t(id.size()));
    c[21] = std::uint8_t(correction);
    // Low byte first: 180 is stored as B4 00. The correction above is two's complement, so -3 is
    // stored as FD.
    c[22] = std::uint8_t(std::uint16_t(zone) & 0xFF);
    c[23] = std::uint8_t(std::uint16_t(zone) >> 8);
    c[24] = 1; // daylight saving: standard
    c[25] = 1; // annual plan 1: the second stored file
    c[26] = 0;
    return c;
}

// A year plan: one switching-plan number (1..4) per day, weekends on `weekend`.
QByteArray YearPlan(int weekend) {
    QByteArray plan(366, Qt::Uninitialized);
    // Days 5 and 6 of each seven, counted from day 0, are the weekend. Other days take plans 1, 2,
    // 3, 1 in successive blocks of 91 days, and the last two days, 364 and 365, fall in a fifth
    // block with plan 2.
    for (int day = 0; day < plan.size(); ++day)
        plan[day] = char(day % 7 >= 5 ? weekend : 1 + (day / 91) % 3);
    return plan;
}

// A Lumira timer plan: 32 switching points of (hour, minute, plan, flags).
QByteArray TimerPlan(int minuteStep) {
    QByteArray plan;
    // The hour runs from 0 to 23 over the 32 points. With a step of 15, point 5 is hour 3, minute
    // 75 % 60 = 15, plan 2.
    for (int i = 0; i < 32; ++i)
        plan.append(char(i * 3 / 4)).append(char((i * minuteStep) % 60)).append(char(1 + i % 4)).append('\0');
    return plan;
}

} // namespace

PanelDevice PanelDevice::Stocked(int capacity, std::span<const StockedFile> files, const Constants& c) {
    PanelDevice d(capacity);
    for (const StockedFile& f : files) {
        const QByteArray header = MakeFileHeader(f.type, ToWin1251(f.name), int(f.data.size()));
        d.AddFile({reinterpret_cast<const std::uint8_t*>(header.constData()), std::size_t(header.size())});
        d.WriteFileData(int(header.size()), {reinterpret_cast<const std::uint8_t*>(f.data.constData()),
                                             std::size_t(f.data.size())});
    }
    d.setConstants(c);
    // Replaces the zeros the constructor put there.
    d.program_.fill(Erased);
    return d;
}

PanelDevice PanelDevice::Demo(int capacity) {
    // Order matters: InServiceConstants points annual plan 1 at index 1, so the year plan has to
    // stay second.
    const StockedFile files[] = {
        {1, QStringLiteral("ЛЮМИРА ТАЙМЕР-2.T2S"), TimerPlan(15)},
        {2, QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1"), YearPlan(4)},
        {0x5550, QStringLiteral("ПЕРЕКРЕСТОК 14.K0"), Pattern(180, 14)},
        {0x8000, QStringLiteral("ПРОГРАММА.KTS"), Pattern(2048, 7)},
    };
    return Stocked(capacity, files, InServiceConstants(QStringLiteral("ПУЛЬТ-7"), -3, 180));
}

PanelDevice PanelDevice::OtherDemo(int capacity) {
    const StockedFile files[] = {
        {1, QStringLiteral("ЛЮМИРА ТАЙМЕР-5.T2S"), TimerPlan(10)},
        {2, QStringLiteral("ГОДОВОЙ ПЛАН 2028.YP1"), YearPlan(3)},
        {0x5550, QStringLiteral("ПЕРЕКРЕСТОК 21.K0"), Pattern(240, 21)},
    };
    return Stocked(capacity, files, InServiceConstants(QStringLiteral("ПУЛЬТ-9"), 2, 240));
}

std::uint16_t PanelDevice::fileType(int index) const {
    return ReadU16(ByteSpan(files_[index]), 0);
}

QByteArray PanelDevice::fileName(int index) const {
    const QByteArray& f = files_[index];
    // The name starts after type, total size and the length byte. The cast keeps lengths above 127
    // from turning negative where char is signed; mid() stops at the end of the file.
    return f.mid(5, std::uint8_t(f[4]));
}

int PanelDevice::usedSpace() const {
    int used = 0;
    for (const QByteArray& f : files_)
        used += int(f.size());
    return used;
}

int PanelDevice::freeSpace() const {
    return std::max(0, capacity_ - usedSpace());
}

// Creates the whole file at once at its declared total size; WriteFileData fills it in later and
// never makes it grow.
bool PanelDevice::AddFile(std::span<const std::uint8_t> header) {
    if (header.size() < std::size_t(MinHeaderSize) || files_.size() >= MaxFiles)
        return false;
    const int headerSize = header[4] + MinHeaderSize;
    // Low byte first, so 86 01 is 390, the total for a 17-byte name and 366 bytes of data.
    const int total = header[2] | (header[3] << 8);
    // The first test keeps the copy within the request, the second within the new file. Bytes
    // after the header are not copied. The space test uses the true free space, not the reported
    // one.
    if (header.size() < std::size_t(headerSize) || total < headerSize || total > freeSpace())
        return false;
    QByteArray file(total, Erased);
    std::memcpy(file.data(), header.data(), std::size_t(headerSize));
    files_.append(file);
    return true;
}

bool PanelDevice::WriteFileData(int offset, std::span<const std::uint8_t> data) {
    if (files_.isEmpty())
        return false;
    QByteArray& file = files_.last();
    // For a 390-byte file, 32 bytes at offset 380 store 10, and any at offset 400 store none
    // because the negative room is clamped to 0. Both still return true.
    const int n = std::clamp(int(file.size()) - offset, 0, int(data.size()));
    if (n > 0)
        std::memcpy(file.data() + offset, data.data(), std::size_t(n));
    return true;
}

int PanelDevice::reportedFreeSpace() const {
    // The cap keeps the sum within the 16-bit field of the reply.
    return std::min(MaxCapacity, freeSpace() + overstated_);
}

bool PanelDevice::RemoveFile(int index) {
    if (index < 0 || index >= files_.size() || removalsIgnored_)
        return false;
    // Later files move down one index. The plan indexes in the constants are not adjusted.
    files_.removeAt(index);
    return true;
}

void PanelDevice::EraseFiles() {
    files_.clear();
}

void PanelDevice::WriteProgram(int offset, std::span<const std::uint8_t> data) {
    const int n = std::clamp(ProgramSize - offset, 0, int(data.size()));
    if (n > 0)
        std::memcpy(program_.data() + offset, data.data(), std::size_t(n));
}

bool PanelDevice::ProgramHolds(int offset, std::span<const std::uint8_t> data) const {
    // Room left is clamped as in WriteProgram: 16 bytes at 65530 compare only 6. A block wholly
    // past the end compares nothing and counts as held.
    const int n = std::clamp(ProgramSize - offset, 0, int(data.size()));
    return n == 0 || std::memcmp(program_.constData() + offset, data.data(), std::size_t(n)) == 0;
}

// The capacity and the two fault settings are not saved; fromJson takes the capacity from its
// caller.
QJsonObject PanelDevice::toJson() const {
    QJsonArray files;
    for (int i = 0; i < fileCount(); ++i) {
        // type, name and size are for people reading the file; bytes alone are loaded back.
        files.append(
            QJsonObject{{"type", int(fileType(i))},
                        {"name", FromWin1251({reinterpret_cast<const std::uint8_t*>(fileName(i).constData()),
                                              std::size_t(fileName(i).size())})},
                        {"size", int(files_[i].size())},
                        {"bytes", QString::fromLatin1(files_[i].toBase64())}});
    }
    return QJsonObject{{"files", files},
                       {"constants", QString::fromLatin1(Bytes(constants_).toHex())},
                       {"program", QString::fromLatin1(program_.toBase64())}};
}

std::optional<PanelDevice> PanelDevice::fromJson(const QJsonObject& state, int capacity, QString* error) {
    // Lets each check below return in one statement, and accepts a null error.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Everything is loaded into a fresh panel, so a failure part way returns nothing half filled.
    PanelDevice d(capacity);
    if (!state.value("files").isArray())
        return fail(QStringLiteral("\"files\" is not an array"));
    const QJsonArray files = state.value("files").toArray();
    if (files.size() > MaxFiles)
        return fail(QStringLiteral("more than %1 files").arg(MaxFiles));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!files[i].isObject())
            return fail(QStringLiteral("file %1 is not an object").arg(i));
        // Aborting on errors refuses stray characters instead of skipping them. A missing "bytes"
        // decodes to nothing and fails the minimum size test, which must come before f[4] is read.
        const auto decoded =
            QByteArray::fromBase64Encoding(files[i].toObject().value("bytes").toString().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray& f = decoded.decoded;
        // The header must lie within the file, as AddFile guarantees.
        if (!decoded || f.size() < MinHeaderSize || f.size() > MaxCapacity ||
            f.size() < std::uint8_t(f[4]) + MinHeaderSize)
            return fail(QStringLiteral("file %1 is damaged").arg(i));
        d.files_.append(f);
    }
    if (d.usedSpace() > d.capacity_)
        return fail(QStringLiteral("the files take %1 bytes, more than the capacity of %2")
                        .arg(d.usedSpace())
                        .arg(d.capacity_));
    // fromHex skips characters that are not hex digits, so the result is turned back into hex and
    // compared with the text; upper case is accepted.
    const QByteArray constants = QByteArray::fromHex(state.value("constants").toString().toLatin1());
    if (constants.size() != ConstantsSize ||
        constants.toHex() != state.value("constants").toString().toLatin1().toLower())
        return fail(QStringLiteral("\"constants\" is not %1 bytes of hex").arg(ConstantsSize));
    std::memcpy(d.constants_.data(), constants.constData(), ConstantsSize);
    const auto program = QByteArray::fromBase64Encoding(state.value("program").toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!program || program.decoded.size() != ProgramSize)
        return fail(QStringLiteral("\"program\" is not %1 bytes of base64").arg(ProgramSize));
    d.program_ = program.decoded;
    return d;
}
