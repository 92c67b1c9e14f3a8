#pragma once

class QLineEdit;

namespace quorbit {

// What the user types into the edit becomes upper case, the cursor staying where it
// was (codes and passwords of the original fields are typed that way).
void MakeUpperCase(QLineEdit* edit);

}  // namespace quorbit
