#pragma once

#include "receivables/NoteOnAccount.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// A saved note as the window shows it again.
struct LoadedNote {
    NoteOnAccount note;
    bool printed = false;         // cxc_ind_impresa 'S'
    bool entryGenerated = false;  // cxc_entrada_generada 'S'
    QString ncf;                  // cxc_ncf, trimmed
};

// Reads the note of the current company and location (none when it is not there):
// header, its application lines (not for classes "FT" and "OI") and its accounting
// lines. Each line's "Pendiente" is the instalment's available balance as the cell
// checks compute it, this note's own rows left out (a posted note's effect on the
// instalment taken back), so that the line can be edited against what is really open;
// the note's amount is the stored one, applied in full. The invoice restriction takes the first line's
// type and number.
std::optional<LoadedNote> LoadNoteOnAccount(SessionContext ctx, const QString& documentType, qint64 number);

}  // namespace quorbit
