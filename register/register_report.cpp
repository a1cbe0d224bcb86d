// Cells, tables and histories. Times are shown in the PC's local time and kept in UTC in JSON and CSV.
#include "register/register_report.h"

#include "engine/job_words.h"
#include "service/profile_diff.h"
#include "texts/link_texts.h"
#include "texts/register_texts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Minutes are enough for the table; the history asks for seconds, as several records can fall
// within one minute.
QString Local(const QDateTime& t, bool seconds = false) {
    if (!t.isValid())
        return Texts::RegisterNone();
    return t.toLocalTime().toString(seconds ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                            : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// An invalid time becomes an empty string, which leaves an empty cell in the CSV; UtcOrNull turns
// the same case into a JSON null.
QString Utc(const QDateTime& t) {
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QJsonValue UtcOrNull(const QDateTime& t) {
    return t.isValid() ? QJsonValue(Utc(t)) : QJsonValue(QJsonValue::Null);
}

// Eight hex digits are the first four bytes, enough to tell images apart by eye. JSON and CSV
// carry the whole hash.
QString ShortSha(const QByteArray& sha) {
    return QString::fromLatin1(sha.toHex().left(8));
}

// "/dev/ttyUSB0" with serial A10K3Z becomes "ttyUSB0 (A10K3Z)". A name without a folder, such as
// "COM3", is returned alone even if the serial is known, because base then equals the name.
QString PortShort(const RecordPort& port) {
    const QString base = QFileInfo(port.name).fileName();
    return port.serial.isEmpty() || base == port.name
               ? base
               : base + QStringLiteral(" (") + port.serial + QLatin1Char(')');
}

// Without a PC name the port stands alone, with no leading comma. The names come from records
// other PCs may have written, so control characters are replaced here.
QString Where(const PcIdentity& pc, const RecordPort& port) {
    return Printable(pc.name.isEmpty() ? PortShort(port) : pc.name + QStringLiteral(", ") + PortShort(port));
}

// With identifier "ПУЛЬТ-7" and key "ПУЛЬТ-7~3f" the cell reads "ПУЛЬТ-7 ~3f": mid() starts at the
// tilde and keeps it. An empty identifier works too, since the key then only has to begin with the
// tilde.
QString IdentifierCell(const PanelSummary& p) {
    const QString shown = p.identifier.isEmpty() ? Texts::RegisterNoIdentifier() : p.identifier;
    // Panels that share an identifier are told apart by the mark of their key.
    if (p.key != p.identifier && p.key.startsWith(p.identifier + QLatin1Char('~')))
        return Printable(shown + QLatin1Char(' ') + p.key.mid(p.identifier.size()));
    return Printable(shown);
}

// A panel never read and a plan without a number both give the "none" text; a number without a
// name means the plan is chosen but its file is not stored, and the number is shown instead.
QString PlanName(const std::optional<PanelProfile>& state, int which) {
    if (!state)
        return Texts::RegisterNone();
    const ProfilePlan plan = state->Plan(which);
    if (!plan.number)
        return Texts::RegisterNone();
    return plan.name ? Printable(*plan.name) : Texts::RegisterPlanNotStored(*plan.number);
}

// Known has to come with an image, which is dereferenced directly; Uncertain may lack one and then
// passes an empty name.
QString FirmwareCell(const FirmwareKnowledge& f) {
    switch (f.state) {
    case FirmwareKnowledge::State::Known:
        return Printable(Texts::RegisterFirmware(f.image->name, ShortSha(f.image->sha256)));
    case FirmwareKnowledge::State::Uncertain:
        return Printable(Texts::RegisterFirmwareUnfinished(f.image ? f.image->name : QString()));
    case FirmwareKnowledge::State::Unknown:
        break;
    }
    return Texts::RegisterFirmwareUnknown();
}

// Speed is a fraction: 0.974 gives 97. A missing or non-numeric value gives nullopt rather than 0,
// so that "not known" is not shown as a dead line.
std::optional<int> LinePercent(const QJsonObject& line) {
    const QJsonValue speed = line.value(QStringLiteral("speed"));
    return speed.isDouble() ? std::optional(int(std::lround(speed.toDouble() * 100.0))) : std::nullopt;
}

// An empty object means the line was not measured. One that has figures but no speed still gets
// its text, with nullopt for the percentage.
QString LineCell(const QJsonObject& line) {
    if (line.isEmpty())
        return Texts::RegisterNone();
    return Texts::RegisterLine(LinePercent(line), line.value(QStringLiteral("poor")).toBool());
}

// Quotes only where a comma, a quote or a line break would split the cell, and doubles the quotes
// inside: a "b",c becomes "a ""b"",c".
QString Csv(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QJsonObject FirmwareJson(const FirmwareKnowledge& f) {
    // Indexed by the enum's numeric value, so this list has to change together with the order of
    // FirmwareKnowledge::State.
    static const char* const states[] = {"unknown", "known", "unfinished"};
    QJsonObject o{{QStringLiteral("state"), QLatin1String(states[int(f.state)])}};
    // Without an image these fields are left out rather than set to null; PanelsCsv tests for
    // "size" to tell an absent image from one of size 0.
    if (f.image) {
        o.insert(QStringLiteral("name"), f.image->name);
        o.insert(QStringLiteral("size"), f.image->size);
        o.insert(QStringLiteral("sha256"), QString::fromLatin1(f.image->sha256.toHex()));
        o.insert(QStringLiteral("at"), Utc(f.at));
    }
    return o;
}

// A record without a job is a reading and is shown under the connect job's name. Image and uploads
// are added whatever the ending, which the history shows separately.
QString What(const RegisterRecord& r) {
    if (!r.job)
        return Texts::JobConnect();
    QString what = JobName(r.job->kind);
    if (r.firmware)
        what += QLatin1Char(' ') +
                Texts::RegisterImage(r.firmware->name, r.firmware->size, ShortSha(r.firmware->sha256));
    if (!r.uploaded.isEmpty()) {
        QStringList names;
        for (const UploadedFile& f : r.uploaded)
            names << f.name;
        what += QLatin1Char(' ') + Texts::RegisterUploaded(names.join(QStringLiteral(", ")));
    }
    // One pass at the end covers the image name and the uploaded names together.
    return Printable(what);
}

} // namespace

// Each control character becomes one question mark, so the length stays the same. A line break in
// a name would otherwise split a table row, and an escape character could steer the terminal.
QString Printable(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return out;
}

QStringList PanelColumnNames() {
    return Texts::RegisterColumns();
}

PanelCells CellsOf(const PanelSummary& p) {
    PanelCells c;
    c.identifier = IdentifierCell(p);
    c.lastSeen = Local(p.lastAt);
    c.where = Where(p.pc, p.port);
    c.firmware = FirmwareCell(p.firmware);
    c.plans = PlanName(p.state, 1) + QStringLiteral(" / ") + PlanName(p.state, 2);
    // "0" means a panel read and found empty; the "none" text means no reading of it is known.
    c.files = p.state ? QString::number(p.state->files.size()) : Texts::RegisterNone();
    c.free = p.state ? QString::number(p.state->freeBytes) : Texts::RegisterNone();
    c.line = LineCell(p.line);
    // Shows when the backup was made, not its path, which PanelJson and PanelsCsv give.
    c.backup = p.backup.isEmpty() ? Texts::RegisterNone() : Local(p.backupAt);
    return c;
}

// An invalid since means no limit. The bound itself counts as seen, and the order of the panels is
// kept.
QList<PanelSummary> SeenSince(const QList<PanelSummary>& panels, const QDateTime& since) {
    if (!since.isValid())
        return panels;
    QList<PanelSummary> seen;
    for (const PanelSummary& p : panels)
        if (p.lastAt >= since)
            seen << p;
    return seen;
}

// More than one panel can come back, since several may share an identifier; a full key narrows it
// down. The match is exact, including case.
QList<PanelSummary> Named(const QList<PanelSummary>& panels, const QString& name) {
    QList<PanelSummary> named;
    for (const PanelSummary& p : panels)
        if (p.identifier == name || p.key == name)
            named << p;
    return named;
}

QString PanelsTable(const QList<PanelSummary>& panels) {
    QList<QStringList> rows{PanelColumnNames()};
    for (const PanelSummary& p : panels)
        rows << CellsOf(p).List();
    // Sized by the heading row, so each row from CellsOf must have no more cells than there are
    // column names.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QString out;
    for (const QStringList& row : rows) {
        QString line;
        // Two spaces separate the columns: a widest cell of 8 characters gives a column of 10. The
        // last cell is not padded, so lines carry no trailing spaces.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        out += line + QLatin1Char('\n');
    }
    return out;
}

// What is unknown is written as null, so each key at this level is present for every panel. Texts
// go in unchanged, without Printable, because JSON escapes control characters itself.
QJsonObject PanelJson(const PanelSummary& p) {
    QJsonArray plans;
    // Both plans get an entry even without a state, when an empty ProfilePlan gives two nulls;
    // PanelsCsv relies on this when it takes plans[0] and plans[1].
    for (int which : {1, 2}) {
        const ProfilePlan plan = p.state ? p.state->Plan(which) : ProfilePlan{};
        plans.append(QJsonObject{
            {QStringLiteral("number"), plan.number ? QJsonValue(*plan.number) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("name"), plan.name ? QJsonValue(*plan.name) : QJsonValue(QJsonValue::Null)}});
    }
    return QJsonObject{
        {QStringLiteral("key"), p.key},
        {QStringLiteral("identifier"), p.identifier},
        {QStringLiteral("first_seen"), UtcOrNull(p.firstAt)},
        {QStringLiteral("last_seen"), UtcOrNull(p.lastAt)},
        {QStringLiteral("records"), p.records},
        {QStringLiteral("pc"), QJsonObject{{QStringLiteral("name"), p.pc.name},
                                           {QStringLiteral("id"), p.pc.id},
                                           {QStringLiteral("user"), p.pc.user}}},
        {QStringLiteral("port"), QJsonObject{{QStringLiteral("name"), p.port.name},
                                             {QStringLiteral("adapter"), p.port.adapter},
                                             {QStringLiteral("serial"), p.port.serial}}},
        {QStringLiteral("firmware"), FirmwareJson(p.firmware)},
        {QStringLiteral("plans"), plans},
        {QStringLiteral("files"), p.state ? QJsonValue(p.state->files.size()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("free"), p.state ? QJsonValue(p.state->freeBytes) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("state"),
         p.state ? QJsonValue(ProfileToJson(*p.state)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("line"), p.line.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(p.line)},
        {QStringLiteral("line_at"), UtcOrNull(p.lineAt)},
        {QStringLiteral("backup"), p.backup.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(p.backup)},
        {QStringLiteral("backup_at"), UtcOrNull(p.backupAt)},
    };
}

QString PanelsCsv(const QList<PanelSummary>& panels) {
    QString out = QStringLiteral("key,identifier,last_seen,pc,port,adapter,serial,firmware,firmware_name,"
                                 "firmware_size,firmware_sha256,plan1,plan2,files,free,line_speed,line_poor,"
                                 "last_backup,last_backup_at,records\r\n");
    for (const PanelSummary& p : panels) {
        // Firmware and plan names are taken from the JSON form, so that the two exports cannot
        // disagree on them.
        const QJsonObject j = PanelJson(p);
        const QJsonObject f = j.value(QStringLiteral("firmware")).toObject();
        const QJsonArray plans = j.value(QStringLiteral("plans")).toArray();
        // The speed is rounded to a whole percent first, so 0.974 is written as 0.97 and matches
        // the table.
        const std::optional<int> percent = LinePercent(p.line);
        // The order has to follow the heading above cell by cell, as nothing else ties a value to
        // its column. Unknown values are empty cells, not zeros.
        const QStringList cells{
            p.key,
            p.identifier,
            Utc(p.lastAt),
            p.pc.name,
            p.port.name,
            p.port.adapter,
            p.port.serial,
            f.value(QStringLiteral("state")).toString(),
            f.value(QStringLiteral("name")).toString(),
            f.contains(QStringLiteral("size"))
                ? QString::number(qint64(f.value(QStringLiteral("size")).toDouble()))
                : QString(),
            f.value(QStringLiteral("sha256")).toString(),
            plans[0].toObject().value(QStringLiteral("name")).toString(),
            plans[1].toObject().value(QStringLiteral("name")).toString(),
            p.state ? QString::number(p.state->files.size()) : QString(),
            p.state ? QString::number(p.state->freeBytes) : QString(),
            percent ? QString::number(double(*percent) / 100.0, 'f', 2) : QString(),
            p.line.isEmpty()
                ? QString()
                : (p.line.value(QStringLiteral("poor")).toBool() ? QStringLiteral("1") : QStringLiteral("0")),
            p.backup,
            Utc(p.backupAt),
            QString::number(p.records),
        };
        QStringList quoted;
        // Quoting comes after the cells are complete and before they are joined, so that a comma
        // within a name is not taken for a separator.
        for (const QString& c : cells)
            quoted << Csv(c);
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}

// The later state is compared as the panel and the earlier one as the profile, so in each
// difference d.profile is the old value and d.panel the new. Swapping the arguments would report
// an added file as removed.
QStringList ChangeLines(const PanelProfile& before, const PanelProfile& after) {
    const ProfileDiff diff = DiffProfiles(after, before);
    QStringList lines;
    for (const ConstantDifference& d : diff.constants) {
        using Field = ConstantDifference::Field;
        switch (d.field) {
        case Field::Identifier:
            lines << Texts::HistoryIdentifier(d.profile.toString(), d.panel.toString());
            break;
        case Field::Correction:
            lines << Texts::HistoryCorrection(d.profile.toInt(), d.panel.toInt());
            break;
        case Field::TimeZoneOffset:
            lines << Texts::HistoryTimeZoneOffset(d.profile.toInt(), d.panel.toInt());
            break;
        case Field::DaylightSaving:
            lines << Texts::HistoryDaylightSaving(DaylightInWords(d.profile.toInt()),
                                                  DaylightInWords(d.panel.toInt()));
            break;
        }
    }
    for (const PlanDifference& d : diff.plans)
        lines << Texts::HistoryPlan(d.plan, PlanInWords(d.profile), PlanInWords(d.panel));
    for (const FileDifference& d : diff.files) {
        // Missing fills in the old side and Extra the new one, so each case reads only the side it
        // has; Changed uses both.
        switch (d.kind) {
        case FileDifference::Kind::Missing:
            lines << Texts::HistoryFileRemoved(d.profile->name, d.profile->number);
            break;
        case FileDifference::Kind::Extra:
            lines << Texts::HistoryFileAdded(d.panel->name, d.panel->number, FileShapeInWords(*d.panel));
            break;
        case FileDifference::Kind::Changed:
            lines << Texts::HistoryFileChanged(d.panel->name, FileShapeInWords(*d.profile),
                                               FileShapeInWords(*d.panel));
            break;
        }
    }
    // Free space follows from file changes, so it is mentioned only when nothing else differs:
    // 1000 bytes before and 900 after, with equal files, give this single line.
    if (lines.isEmpty() && before.freeBytes != after.freeBytes)
        lines << Texts::HistoryFree(before.freeBytes, after.freeBytes);
    // Taken by reference so that the lines are cleaned in place; the names in them come from
    // panels and records.
    for (QString& l : lines)
        l = Printable(l);
    return lines;
}

// Expects the records of one panel, oldest first, since each state is compared with the one before
// it. A change made between two records therefore shows up at the later one.
QList<HistoryEntry> HistoryOf(const QList<IndexedRecord>& records, const QDateTime& since) {
    QList<HistoryEntry> entries;
    // Points into the records passed in, so no profile is copied and the list must not change
    // during the walk.
    const PanelProfile* previous = nullptr;
    for (const IndexedRecord& e : records) {
        const RegisterRecord& r = e.record;
        const PanelProfile* state = r.State();
        // The bound is inclusive, and an invalid since lets every record through.
        if (r.at >= since || !since.isValid()) {
            HistoryEntry h;
            h.when = Local(r.at, true);
            h.where = Where(r.pc, r.port) +
                      (r.pc.user.isEmpty() ? QString()
                                           : QStringLiteral(" (") + Printable(r.pc.user) + QLatin1Char(')'));
            h.what = What(r);
            h.ending = r.job ? Printable(r.job->line) : QString();
            // Any ending other than Done counts as failed; a reading has no job and so never does.
            h.failed = r.job && r.job->ending != JobEnd::Done;
            h.backup = r.backup;
            // The first known state has nothing to be compared with, so its file count and free
            // space are given instead. A record without a state adds no change lines.
            if (state && previous)
                h.changes = ChangeLines(*previous, *state);
            else if (state)
                h.changes << Texts::HistoryFirstState(int(state->files.size()), state->freeBytes);
            entries << h;
        }
        // Done for records before since as well, so that the first one shown is compared with the
        // state just before the period. A record without a state leaves the last known one in
        // place.
        if (state)
            previous = state;
    }
    return entries;
}

// The entries already had their control characters replaced in HistoryOf, apart from the backup
// path, so only that and the heading go through Printable here.
QString HistoryText(const PanelSummary& panel, const QList<HistoryEntry>& entries) {
    QString out = Texts::HistoryHeading(Printable(panel.identifier), Printable(panel.key), panel.records) +
                  QLatin1Char('\n');
    for (const HistoryEntry& h : entries) {
        // All three texts go into one arg call, which fills the places in a single pass; chained
        // calls would replace a "%2" that happens to stand in a name.
        out += QStringLiteral("%1  %2: %3").arg(h.when, h.where, h.what);
        if (!h.ending.isEmpty())
            out += QStringLiteral(" — ") + h.ending;
        out += QLatin1Char('\n');
        if (!h.backup.isEmpty())
            out += QStringLiteral("    ") + Texts::HistoryBackup(Printable(h.backup)) + QLatin1Char('\n');
        for (const QString& c : h.changes.isEmpty() ? QStringList{Texts::HistoryUnchanged()} : h.changes)
            out += QStringLiteral("    ") + c + QLatin1Char('\n');
    }
    return out;
}

// Walks the records by the same rules as HistoryOf, so a change to the period or to the choice of
// the previous state belongs in both.
QJsonObject HistoryJson(const PanelSummary& panel, const QList<IndexedRecord>& records,
                        const QDateTime& since) {
    QJsonArray history;
    const PanelProfile* previous = nullptr;
    for (const IndexedRecord& e : records) {
        const RegisterRecord& r = e.record;
        const PanelProfile* state = r.State();
        if (r.at >= since || !since.isValid()) {
            // Going through the record's own bytes gives the history the same field names as the
            // files. Format and version describe a file, not an event, and are taken out.
            QJsonObject o = QJsonDocument::fromJson(RecordToBytes(r)).object();
            o.remove(QStringLiteral("format"));
            o.remove(QStringLiteral("version"));
            o.insert(QStringLiteral("file"), e.file);
            // Left out for the first known state and for a record without one; two equal states
            // still get the key, holding whatever DiffToJson makes of an empty difference.
            if (state && previous)
                o.insert(QStringLiteral("changes"), DiffToJson(DiffProfiles(*state, *previous)));
            history.append(o);
        }
        // Outside the period check, so that records left out of the output still serve as the base
        // for the next comparison.
        if (state)
            previous = state;
    }
    // The panel's summary is the outer object and covers the whole register, even when since
    // shortens the history added to it.
    QJsonObject o = PanelJson(panel);
    o.insert(QStringLiteral("history"), history);
    return o;
}
