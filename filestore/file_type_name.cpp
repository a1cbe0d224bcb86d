// Type code captions of the file table.
#include "filestore/file_type_name.h"

QString FileTypeName(std::uint16_t code) {
    switch (code) {
    case ftTimer2YearPlan:
        return QStringLiteral("Годовой план таймера-2 \"ЛЮМИРА\"");
    case ftAsuddYearPlan:
        return QStringLiteral("Годовой план АСУДД");
    case ftCrossingUpk5:
        return QStringLiteral("Организация перекрестка УПК-5");
    case ftProgram:
        return QStringLiteral("Программа");
    default:
        return QStringLiteral("Неизвестный тип %1h").arg(QString::number(code, 16).toUpper());
    }
}
