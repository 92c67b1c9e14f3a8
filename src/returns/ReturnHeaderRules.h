#pragma once

#include "platform/Money.h"
#include "returns/ReturnDocument.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quorbit {

// The header rules of the returns window as plain routines: the document-type exit,
// the reference type, the drawer, the date, the age of the invoice, the clean screen
// an invoice is called up on, and the customer. Each refusal is a Refusal carrying
// the control to focus (its object name); the window shows it and stops its handler.

// What the document-type exit learns of the return's type.
struct ReturnTypeRules {
    QString description;             // tdo_descripcion (empty for an unknown type)
    bool lbTdoNcf = false;           // tdo_ind_ncf 'S'
    bool bAfectaCXC = false;         // tdo_afecta_cxc 'S'
    bool dateEditable = false;       // tdo_modificar_fecha 'S'
    QString TypeCountsInDrawer = QStringLiteral("N");  // tdo_ind_cuadre_caja 'S' / 'N'
    QString ncfField;                // what editncf_codigo holds after the exit
};

// The document-type exit: a type whose journal goes to the bank book ("E") without an
// account, a type that issues no NCF, and a type of another class than the kind's are
// refused (focus editTdo_codigo), and so is a type that does not touch receivables
// when the kind asks for one that does (a credit note). The NCF field gets its receipt type as
// ReturnNcfField says. `currentNcfField` is what editncf_codigo holds now.
ReturnTypeRules ReadReturnType(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type,
                               const QString& currentNcfField);

// The NCF field after the type exit. While the return has no e-NCF of its own (the
// field is blank or holds only a three-character type): the type's ncf_codigo when
// the field is blank and the location issues NCF, then the ncf_codigo of the type's
// counter at the location when it has one. A saved return's e-NCF is kept: the save
// runs this exit again and must not replace it by a type, which would take a new
// e-NCF on every save.
QString ReturnNcfField(const QString& current, const QString& typeNcf, bool locationIssuesNcf,
                       const QString& counterNcf);

// The reference type exit: its description; refused (focus edittdo_codigo_referencia)
// when the invoice type and the return type do not agree on touching receivables.
QString CheckReferenceType(SessionContext ctx, const QString& referenceType, bool bAfectaCXC);

// The drawer exit: the drawer must exist, be open (unless a saved return is shown)
// and not be a petty-cash drawer; its shift is what the drawer movement records.
struct ReturnDrawer {
    QString description;
    QString shift;  // caj_turno
};
ReturnDrawer CheckReturnDrawer(SessionContext ctx, const QString& code, bool savedReturnShown);

// More than 30 days between the invoice and the return.
bool InvoiceOlderThan30Days(const QDate& returnDate, const QDate& invoiceDate);

// Whether calling up an invoice of that age asks before going on: not at a location
// whose print type is "adm" (in any case).
bool AsksAboutInvoiceAge(const QDate& returnDate, const QDate& invoiceDate, const QString& locationPrintType);

// The date exit: a filled date must be a date ("dd/mm/yyyy"); a new return may not be
// more than 30 days after its invoice (focus editfac_codigo_referencia). Returns the
// date read (invalid when the field is empty).
QDate CheckReturnDate(const QString& dateText, const QDate& invoiceDate, bool savedReturnShown);

// What the screen must not show yet when an invoice is called up for a new return:
// the message naming the first thing that is there, or nothing.
std::optional<QString> UncleanScreenText(bool customerShown, Money netTotal, int detailRows);

// The customer of the return as the customer exit shows it.
struct ReturnCustomer {
    bool found = false;
    QString name;      // names and surnames, or the invoice's walk-in name
    QString address;
    QString phone;
    QString rnc;       // clt_rnc
    QString paysTax;   // clt_paga_itbis
};

// The customer, and the walk-in name the invoice recorded for it when it has one.
// An unknown customer shows the lookup's message (call it outside a transaction).
ReturnCustomer ReadReturnCustomer(SessionContext ctx, const QString& customer, const QString& invoiceType,
                                  qint64 invoiceNumber);

// The walk-in customer's name recorded with the invoice (facturas_clientes_contado).
std::optional<QString> WalkInCustomerName(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber);

}  // namespace quorbit
