// Building the panel's picture from a refresh, and showing it the way the window's table and constants
// panel do.
#include "cli/panel_snapshot.h"

#include "filestore/file_type_name.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// Collects what a panel's refresh reports and renders it as JSON or as a text table. FileCountRead
// must come first, since it sizes the list that FileInfoRead then fills by index. Free space and
// constants stay empty until they are reported, and both forms show that: JSON with null, the text
// by leaving the line out or saying the constants were not read. Plan indexes pass through
// PlanNumber in both forms, so they agree on the numbers. A daylight value without a name is shown
// as its number.
QString DaylightText(int value) {
    const QStringList names = DaylightSavingNames();
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

} // namespace

QJsonValue NumberOrNull(const std::optional<int>& number) {
    // Both branches are spelled out as QJsonValue so that the conditional has one type, and 0
    // stays a number distinct from null.
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

void PanelSnapshot::FileCountRead(int count) {
    // A new list: every file holds its place until its own reply names it.
    files_.clear();
    for (int i = 0; i < count; ++i) {
        StoredFile f;
        // The index is set at once, so a file whose reply never comes is still listed under its
        // own number, as unreadable.
        f.info.Index = static_cast<std::uint8_t>(i);
        files_ << f;
    }
}

void PanelSnapshot::FileInfoRead(const FileInfo& info, bool readable) {
    // A reply for an index beyond the announced count is dropped; it must not write past the list.
    if (info.Index < files_.size())
        files_[info.Index] = StoredFile{info, readable};
}

std::optional<int> PanelSnapshot::PlanNumber(int index) const {
    // With 3 files, index 2 gives 3, while index 3 and the "no plan" value -1 both give nullopt.
    if (index < 0 || index >= fileCount())
        return std::nullopt;
    return index + 1;
}

void PanelSnapshot::AddJson(QJsonObject& out) const {
    QJsonArray files;
    for (const StoredFile& f : files_) {
        QJsonObject o{{QStringLiteral("number"), f.info.Index + 1}};
        if (f.readable) {
            o.insert(QStringLiteral("name"), f.info.Name);
            o.insert(QStringLiteral("type"), f.info.TypeCode);
            o.insert(QStringLiteral("type_name"), FileTypeName(f.info.TypeCode));
            o.insert(QStringLiteral("size"), f.info.Size);
        } else {
            // An unread file keeps the same keys with null values, so a script finds every entry
            // in one shape.
            for (const char* key : {"name", "type", "type_name", "size"})
                o.insert(QLatin1String(key), QJsonValue::Null);
        }
        files.append(o);
    }
    out.insert(QStringLiteral("files"), files);
    out.insert(QStringLiteral("free"), NumberOrNull(free_));
    // Null is chosen here because ConstantsJson returns an empty object when nothing was read,
    // which would look like a result.
    out.insert(QStringLiteral("constants"), constants_ ? QJsonValue(ConstantsJson()) : QJsonValue::Null);
}

QJsonObject PanelSnapshot::ConstantsJson() const {
    if (!constants_)
        return {};
    const ConstantsValues& c = *constants_;
    return QJsonObject{
        {QStringLiteral("identifier"), c.Identifier},
        {QStringLiteral("correction"), c.Correction},
        {QStringLiteral("tz_offset"), c.TimeZoneOffset},
        {QStringLiteral("daylight"), c.DaylightSaving},
        {QStringLiteral("plan1"), NumberOrNull(PlanNumber(c.Plan1))},
        {QStringLiteral("plan2"), NumberOrNull(PlanNumber(c.Plan2))},
    };
}

QString PanelSnapshot::Text() const {
    QStringList lines;
    // The name column starts at 30, just wide enough for its 29-character heading, and grows to
    // the longest name.
    int nameWidth = 30;
    for (const StoredFile& f : files_)
        nameWidth = std::max(nameWidth, static_cast<int>(f.info.Name.size()));
    // A negative field width aligns to the left, a positive one to the right. The file rows below
    // use the same widths, so change them together.
    lines << QStringLiteral("%1  %2  %3  %4")
                 .arg(QStringLiteral("№№"), 3)
                 .arg(QStringLiteral("Исходное местоположение файла"), -nameWidth)
                 .arg(QStringLiteral("Тип файла"), -33)
                 .arg(QStringLiteral("Размер"));
    for (const StoredFile& f : files_) {
        const QString number = QString::number(f.info.Index + 1);
        if (!f.readable) {
            lines << QStringLiteral("%1  (ответ модема не прочитан)").arg(number, 3);
            continue;
        }
        lines << QStringLiteral("%1  %2  %3  %4")
                     .arg(number, 3)
                     .arg(f.info.Name, -nameWidth)
                     .arg(FileTypeName(f.info.TypeCode), -33)
                     .arg(FileSizeText(f.info.Size));
    }
    if (free_)
        lines << FreeSpaceText(*free_);
    // Files and free space are already in the list, so the early return still shows them.
    if (!constants_) {
        lines << QStringLiteral("Константы не прочитаны.");
        return lines.join(QLatin1Char('\n'));
    }
    const ConstantsValues& c = *constants_;
    // Shows a plan as "2 (name)", or as the bare number when that file's details were not read.
    const auto plan = [this](int index) {
        const std::optional<int> n = PlanNumber(index);
        if (!n)
            return QStringLiteral("нет");
        // In range because PlanNumber returns a number only for an index inside the list.
        const StoredFile& f = files_[*n - 1];
        return f.readable ? QStringLiteral("%1 (%2)").arg(*n).arg(f.info.Name) : QString::number(*n);
    };
    lines << QStringLiteral("Идентификатор модема: %1").arg(c.Identifier)
          << QStringLiteral("Коррекция точности хода: %1 ppm.").arg(c.Correction)
          << QStringLiteral("Смещение часового пояса: %1 минут.").arg(c.TimeZoneOffset)
          << QStringLiteral("Переход на летнее время: %1").arg(DaylightText(c.DaylightSaving))
          << QStringLiteral("Годовой план 1: %1").arg(plan(c.Plan1))
          << QStringLiteral("Годовой план 2: %1").arg(plan(c.Plan2));
    return lines.join(QLatin1Char('\n'));
}
