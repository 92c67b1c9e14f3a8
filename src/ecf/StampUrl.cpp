#include "ecf/StampUrl.h"

#include "platform/Errors.h"

namespace quorbit {

SignedDocumentStamp extraerCodigoSeguridad(const QString&) { return {}; }

QString FullStampUrl(const QString& stampQueryUrl, const StampFields&, bool) { return stampQueryUrl; }

QString SummaryStampUrl(const QString& summaryStampQueryUrl, const StampFields&) { return summaryStampQueryUrl; }

void WriteEcfUrlFile(const QString&, const QString&, const QString&, const QString&) {}

}  // namespace quorbit
