// Building the panel's picture from a refresh, and showing it the way the window's table and constants
// panel do.
#include "cli/commands/panel_snapshot.h"

#include "filestore/file_type_name.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"
#include "texts/service_texts.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

QString DaylightText(int value) {
    const QStringList names = DaylightSavingNames();
    // A value outside the list of names, negative or past its end, is shown as the bare number, so
    // an unexpected setting from the panel stays visible.
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

} // namespace

QJsonValue NumberOrNull(const std::optional<int>& number) {
    // The test is on the optional and not on the number, so a known 0 comes out as 0 and only an
    // absent value as null.
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

void PanelSnapshot::FileCountRead(int count) {
    // A new list: every file holds its place until its own reply names it.
    reading_.files = PanelFiles(count);
}

// Relies on FileCountRead having sized the list first. A report whose index lies beyond that count
// is dropped, and an unreadable one empties its slot, even if an earlier report had filled it.
void PanelSnapshot::FileInfoRead(const FileInfo& info, bool readable) {
    if (info.Index < reading_.files.size())
        reading_.files[info.Index] = readable ? std::optional(info) : std::nullopt;
}

QList<StoredFile> PanelSnapshot::files() const {
    QList<StoredFile> files;
    for (qsizetype i = 0; i < reading_.files.size(); ++i) {
        StoredFile f;
        f.readable = reading_.files[i].has_value();
        f.info = reading_.files[i].value_or(FileInfo{});
        // The number comes from the position in the list, since an unreadable file has only a
        // default FileInfo here. AddJson and Text both number their rows from this field.
        f.info.Index = static_cast<std::uint8_t>(i);
        files << f;
    }
    return files;
}

// Index 0 gives 1 and index 4 gives 5. A negative index is treated like NoPlan.
std::optional<int> PanelSnapshot::PlanNumber(int index) const {
    if (index < 0 || index == NoPlan)
        return std::nullopt;
    return index + 1;
}

bool PanelSnapshot::PlanFileMissing(int index) const {
    // PlanNumber is asked first because NoPlan would otherwise count as an index past the end.
    // With 3 files, index 2 is plan 3 and present, while index 3 is plan 4 and missing.
    return PlanNumber(index) && index >= fileCount();
}

void PanelSnapshot::AddJson(QJsonObject& out) const {
    QJsonArray files;
    for (const StoredFile& f : this->files()) {
        QJsonObject o{{QStringLiteral("number"), f.info.Index + 1}};
        if (f.readable) {
            o.insert(QStringLiteral("name"), f.info.Name);
            o.insert(QStringLiteral("type"), f.info.TypeCode);
            o.insert(QStringLiteral("type_name"), FileTypeName(f.info.TypeCode));
            o.insert(QStringLiteral("size"), f.info.Size);
        } else {
            // An unreadable file keeps the same keys as a readable one, with nulls, so a reader of
            // the JSON finds one shape for every row.
            for (const char* key : {"name", "type", "type_name", "size"})
                o.insert(QLatin1String(key), QJsonValue::Null);
        }
        files.append(o);
    }
    out.insert(QStringLiteral("files"), files);
    out.insert(QStringLiteral("free"), NumberOrNull(freeBytes()));
    // ConstantsJson gives an empty object when no constants were read, so the null that tells "not
    // read" has to be chosen here.
    out.insert(QStringLiteral("constants"), constants() ? QJsonValue(ConstantsJson()) : QJsonValue::Null);
}

QJsonObject PanelSnapshot::ConstantsJson() const {
    if (!constants())
        return {};
    const ConstantsValues& c = *constants();
    return QJsonObject{
        {QStringLiteral("identifier"), c.Identifier},
        {QStringLiteral("correction"), c.Correction},
        {QStringLiteral("tz_offset"), c.TimeZoneOffset},
        {QStringLiteral("daylight"), c.DaylightSaving},
        {QStringLiteral("plan1"), NumberOrNull(PlanNumber(c.Plan1))},
        {QStringLiteral("plan2"), NumberOrNull(PlanNumber(c.Plan2))},
        // A number the store has no file for is still the panel's plan, not "none": said, not hidden.
        {QStringLiteral("plan1_missing"), PlanFileMissing(c.Plan1)},
        {QStringLiteral("plan2_missing"), PlanFileMissing(c.Plan2)},
    };
}

QString PanelSnapshot::Text() const {
    QStringList lines;
    const QList<StoredFile> files = this->files();
    // 30 is the least width. A shown name of 42 characters widens the column to 42 for the header
    // and every row, which keeps the columns after it aligned.
    int nameWidth = 30;
    for (const StoredFile& f : files)
        nameWidth = std::max(nameWidth, static_cast<int>(ShownFileName(f.info.Name).size()));
    // A positive width in arg() pads on the left and a negative one on the right. Widths only pad
    // and never cut, so a type name longer than 33 characters pushes its size to the right.
    lines << QStringLiteral("%1  %2  %3  %4")
                 .arg(Texts::FileNumberHeader(), 3)
                 .arg(Texts::FileNameHeader(), -nameWidth)
                 .arg(Texts::FileTypeHeader(), -33)
                 .arg(Texts::FileSizeHeader());
    for (const StoredFile& f : files) {
        const QString number = QString::number(f.info.Index + 1);
        if (!f.readable) {
            lines << QStringLiteral("%1  %2").arg(number, 3).arg(Texts::CliFileUnread());
            continue;
        }
        lines << QStringLiteral("%1  %2  %3  %4")
                     .arg(number, 3)
                     .arg(ShownFileName(f.info.Name), -nameWidth)
                     .arg(FileTypeName(f.info.TypeCode), -33)
                     .arg(FileSizeText(f.info.Size));
    }
    // Unknown free space leaves the line out, whereas the JSON keeps the key with null.
    if (freeBytes())
        lines << FreeSpaceText(*freeBytes());
    if (!constants()) {
        lines << Texts::CliConstantsUnread();
        return lines.join(QLatin1Char('\n'));
    }
    const ConstantsValues& c = *constants();
    // Gives one of four texts: no plan, a number without a file, a number with its file's name, or
    // the number alone when that file could not be read.
    const auto plan = [this, &files](int index) {
        const std::optional<int> n = PlanNumber(index);
        if (!n)
            return Texts::PlanNone();
        if (PlanFileMissing(index))
            return Texts::PlanFileMissing(*n);
        // In range because PlanFileMissing has ruled out larger indexes and files() returns one
        // entry per slot: index 2 gives number 3, which reads files[2].
        const StoredFile& f = files[*n - 1];
        return f.readable ? QStringLiteral("%1 (%2)").arg(*n).arg(ShownFileName(f.info.Name))
                          : QString::number(*n);
    };
    lines << Texts::CliConstantLine(Texts::IdentifierLabel(), c.Identifier)
          << Texts::CliConstantLine(Texts::CorrectionLabel(), Texts::CliCorrectionValue(c.Correction))
          << Texts::CliConstantLine(Texts::TimeZoneLabel(), Texts::CliTimeZoneValue(c.TimeZoneOffset))
          << Texts::CliConstantLine(Texts::DaylightLabel(), DaylightText(c.DaylightSaving))
          << Texts::CliConstantLine(Texts::PlanLabel(1), plan(c.Plan1))
          << Texts::CliConstantLine(Texts::PlanLabel(2), plan(c.Plan2));
    return lines.join(QLatin1Char('\n'));
}
