// A workshop plan: what every panel on the bench should end up with, read from a JSON file and checked
// before any port is opened.
//
//   {
//     "firmware": "main.mts",          the image (optional); relative paths are taken from the plan's folder
//     "verify_first": true,            compare first and skip the write when the panel already has it
//     "files": ["ZIMA.YP1", "LETO.YP1"],   uploaded unless the panel holds them (same name, type, size)
//     "constants": {                   keys left out keep what each panel holds
//       "identifier": "ПУЛЬТ-{n:03}",  a pattern ({n}: the unit's number, {n:03}: three digits) or a list;
//       "first": 1,                    a panel that carries one of them keeps it, the others take the next
//                                      that no panel of the register carries (numbers from "first")
//       "correction": 0, "tz_offset": 180, "daylight": 1,
//       "plan1": "ZIMA.YP1",           a file by name (stored name or its last path component), a file
//       "plan2": null                  number (from 1), or null for none
//     }
//   }
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

struct WorkshopFile {
    QString path;  // absolute, as it is stored
    QString given; // as the plan names it
    QByteArray contents;
    QString storedName; // the name the panel will list
    int type = 0;
    int size = 0; // the stored file's size: header and data
};

// An annual plan of the plan: none, a file number (1-based) or a file's name.
using WorkshopPlanFile = std::variant<std::monostate, int, QString>;

struct WorkshopConstants {
    std::optional<QString> pattern; // "identifier" as a pattern
    QStringList identifiers;        // "identifier" as a list
    int first = 1;
    std::optional<int> correction;
    std::optional<int> tzOffset;
    std::optional<int> daylight;
    std::optional<WorkshopPlanFile> plan1;
    std::optional<WorkshopPlanFile> plan2;
};

struct WorkshopPlan {
    QString path;
    QString firmwarePath; // empty: no firmware step
    QByteArray firmware;
    QString firmwareLabel; // name, size and hash, as the reports name the image
    bool verifyFirst = false;
    std::vector<WorkshopFile> files;
    std::optional<WorkshopConstants> constants;

    bool SetsIdentifier() const {
        return constants && (constants->pattern || !constants->identifiers.isEmpty());
    }
};

// "{n}" and "{n:0W}" replaced by n (W digits, zero-padded); "{{" and "}}" are braces. Throws UsageError
// for any other brace.
QString ExpandIdentifier(const QString& pattern, int n);
// The number n for which the pattern gives exactly `identifier`; nullopt when it gives it for none (or the
// pattern has no number).
std::optional<int> IdentifierNumber(const QString& pattern, const QString& identifier);
// Throws UsageError when the panel cannot take `identifier` (too long, a character it cannot carry).
void CheckIdentifier(const QString& identifier);

// Reads and checks the plan for `units` panels: the image and the files read, every identifier checked.
// Throws UsageError (a file that cannot be read, an unknown key, a value out of range, or, unless `force`,
// an image not named as one, a file of no known type, a time-zone offset no zone has) or RefusedFile (an
// image or file no panel could take).
WorkshopPlan LoadWorkshopPlan(const QString& path, int units, bool force = false);
