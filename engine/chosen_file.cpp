// Bounded reading of chosen files, with the error texts of the application's error box. The system's
// reason for a failure is given in the program's own words, never in the system's English.
#include "engine/chosen_file.h"

#include "userfile/user_file.h"

ChosenFile ReadChosenFile(const QString& path, qint64 limit) {
    UserFile file = ReadUserFile(path, limit);
    ChosenFile chosen;
    if (file.problem == UserFile::Problem::TooLarge) {
        chosen.tooLarge = true;
        return chosen;
    }
    if (!file.ok())
        throw ChosenFileError(UserFileProblemText(path, file, limit));
    chosen.contents = std::move(file.contents);
    return chosen;
}
