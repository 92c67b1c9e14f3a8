/*
 * Provides the sample-data entry point, which leaves the database unchanged.
 */
#include "session/SampleData.h"

#include "platform/Database.h"

namespace quorbit {

void CreateSampleData(Database&, const SampleOptions&)
{
}

}  // namespace quorbit
