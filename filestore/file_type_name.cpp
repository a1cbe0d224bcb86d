// Type code captions of the file table.
#include "filestore/file_type_name.h"
#include "texts/link_texts.h"

// Maps a stored file's type code to its caption, and puts the number itself into the caption when
// no known code matches.
QString FileTypeName(std::uint16_t code) {
    switch (code) {
    case ftTimer2YearPlan:
        return Texts::FileTypeLumira();
    case ftAsuddYearPlan:
        return Texts::FileTypeYearPlan();
    case ftCrossingUpk5:
        return Texts::FileTypeOrganisation();
    case ftProgram:
        return Texts::FileTypeProgram();
    default:
        return Texts::FileTypeUnknown(code);
    }
}
