#pragma once

#include "platform/Row.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

class Database;

// A stored invoice as every printout reads it (the layouts, the roll receipt, the
// fiscal receipts, the text ticket and the print flow): the header (every column of
// facturas with the company's, location's, division's, seller's, payment term's,
// fiscal receipt type's and document type's columns that the printouts print, and the
// class 'FT' ncf_fecha_vence of its fiscal receipt type), the lines in dfa_item order
// with their article, product line and unit, the payment rows that count (fpa_estado
// neither 'N' nor 'R') with their method, the walk-in customer row and the registered
// customer row. Rows keep the database's column names.
struct PrintedInvoice {
    Row header;
    QList<Row> lines;
    QList<Row> payments;
    std::optional<Row> walkInCustomer;  // facturas_clientes_contado
    std::optional<Row> customer;        // clientes of the invoice's clt_codigo

    QString documentType() const { return header.text("tdo_codigo"); }
    qint64 number() const { return header.integer("fac_codigo"); }
};

// Reads the invoice of the company and location; nothing when there is none.
std::optional<PrintedInvoice> LoadPrintedInvoice(Database& db, const QString& company, const QString& location,
                                                 const QString& documentType, qint64 number);

// Who the printout names as buyer. Two orders exist: most printouts take the RNC and
// let a cédula replace it, and a walk-in row's cédula only fills a blank id; the VMAX
// receipt takes the cédula, lets an RNC replace it, and a walk-in row's cédula always
// replaces it (even when blank).
struct PrintedBuyer {
    QString name;
    QString address;
    QString phone;
    QString taxId;
};

enum class BuyerIdOrder { CedulaWins, RncWins };

PrintedBuyer ResolvePrintedBuyer(const PrintedInvoice& invoice, const QString& screenName,
                                 BuyerIdOrder order = BuyerIdOrder::CedulaWins);

}  // namespace quorbit
