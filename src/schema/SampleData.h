#pragma once

#include <QString>

namespace quorbit {

class Database;

struct SampleOptions {
    // Folder where the location's self-signed signing certificate is written
    // (the e-CF folder of the sample location). Empty: no certificate is made.
    QString certificateFolder;
};

// Fills an empty base schema with the small, plainly labelled sample company.
void CreateSampleData(Database& db, const SampleOptions& options);

}  // namespace quorbit
