#pragma once

#include <QString>

class QWidget;

namespace quorbit {

class DataSet;
class Tframedocumentos;

// "Documentos" of the customer and credit-application windows: refused while the row
// is being changed or when none is shown; otherwise the frame lists the documents
// filed under the company (which also fills the location key), the type and the
// number, over the whole host window.
void ShowCustomerDocuments(Tframedocumentos& frame, QWidget* host, const DataSet& record, const QString& company,
                           const QString& type, const QString& number);

}  // namespace quorbit
