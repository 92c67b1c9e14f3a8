#pragma once

#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// Cash disbursements and other cash income ("Entradas y Salidas de Caja"): money that
// leaves a drawer outside a sale (document classes NC, DC, DV) or enters it (RI, OI),
// with its accounting lines (desembolsos_caja, desembolsos_caja_dcontable). These are
// the window's checks, the lines it proposes and the loading of a saved document; the
// save is DisbursementSave's, the receipt DisbursementReceipt's.

// One row of the accounting grid as it shows it: the amounts are the texts typed or
// proposed ("1,500.00"), read leniently.
struct DisbursementLine {
    QString cat_codigo;
    QString cat_descripcion;
    QString cco_codigo;
    QString debit;
    QString credit;
};

// The document on screen, with what the window keeps beside its fields.
struct DisbursementDocument {
    QString tdo_codigo;
    QString number;  // empty for a new document
    QDate dec_fecha;
    QString caj_codigo;
    QString beneficiary;
    QString rnc;
    QString cdc_codigo;
    QString conceptText;
    QString fpa_codigo;
    QString ccg_codigo;
    QString subtotal;
    QString itbis;
    QString otherTaxes;
    QString amount;
    QString ncf;
    QList<DisbursementLine> lines;

    QString state = QStringLiteral("P");  // "P" new or pending, else the loaded dec_estado
    QString ncfType;   // ncf_codigo of the document type; empty when it has none
    QString tipo;      // tdo_tipo of the document type
    QString ls_turno;  // caj_turno of the drawer when it was chosen (shown only)
    QString catcaja;   // the drawer's accounting account
    QString catdebito; // the concept's accounting account
};

// The classes this window takes: money in (RI, OI) and money out (NC, DC, DV).
bool IsDisbursementClass(const QString& tipo);
bool IsMoneyIn(const QString& tipo);

// The document type typed. Refusals: "Debe especificar un tipo de documento. Por
// favor verifíque." (empty), "Documento debe afectar caja. Por favor verifíque."
// (tdo_ind_cuadre_caja not 'S', or no such type), "Tipo  no Valido. Por favor
// verifíque." (another class); all with the focus on the type. The window shows the
// description and keeps the class before the checks, so they come back in `type`.
struct DisbursementType {
    QString description;
    QString tipo;
    QString ncfType;
    bool countsInDrawer = false;
    bool found = false;
};
DisbursementType ReadDisbursementType(SessionContext ctx, const QString& code);
void CheckDisbursementType(const QString& code, const DisbursementType& type);

// The drawer of the current company and location: its name, shift code and account.
// Missing: Refusal "Caja no encontrada." with the focus on the drawer. Its open or
// closed state is the save's to check.
struct DisbursementDrawer {
    QString description;
    QString turno;
    QString account;
};
DisbursementDrawer ReadDisbursementDrawer(SessionContext ctx, const QString& code);

// The concept: its description and account; a missing concept shows
// "Concepto no encontrado. Por favor verifique." and gives empty values.
struct DisbursementConcept {
    QString description;
    QString account;
};
DisbursementConcept ReadDisbursementConcept(SessionContext ctx, const QString& code);

// Leaving the RNC field with the dashes already removed: 9 or 11 characters, else
// Refusal "STOP!!! Este RNC no es válido" (focus on the RNC). The beneficiary found:
// the registry's name when the taxpayer registry is available and holds the number,
// otherwise the beneficiary of an earlier document with that RNC (any company,
// location or drawer); none when neither knows it.
std::optional<QString> CheckDisbursementRnc(SessionContext ctx, Database* registry, const QString& rnc);

// Subtotal + ITBIS + other taxes, each read leniently, in cents.
Money DisbursementTotal(const QString& subtotal, const QString& itbis, const QString& otherTaxes);
// An amount as the window writes it: "###,###,##0.00".
QString DisbursementAmountText(const Money& amount);
// A typed amount read leniently and rounded to cents.
Money DisbursementAmount(const QString& text);

// The two lines proposed for an amount: money in debits the drawer's account and
// credits the concept's, money out the reverse. A line whose account is empty stays
// empty (its row is left blank). Descriptions are not filled here.
QList<DisbursementLine> ProposedDisbursementLines(const QString& tipo, const QString& drawerAccount,
                                                  const QString& conceptAccount, const Money& amount);

// The account typed in the grid: a detail account of the company's catalogue; its
// description. Refusals "Cuenta no encontrada en el catalogo." and "Esta Cuenta no es
// tipo detalle.".
QString CheckDisbursementAccount(SessionContext ctx, const QString& account);
// The cost centre typed in the grid. Refusal "Centro de costo no encontrado.".
void CheckDisbursementCostCentre(SessionContext ctx, const QString& costCentre);
// A line completed with Enter has exactly one of debit and credit non-zero; else
// Refusal "Error al especificar debito o credito".
void CheckDisbursementLine(const DisbursementLine& line);

// The sums of the debit and credit columns of every row, in cents.
struct DisbursementTotals {
    Money debit;
    Money credit;
};
DisbursementTotals DisbursementLineTotals(const QList<DisbursementLine>& lines);

// The key of a saved document: the current company and location with these.
struct DisbursementKey {
    QString tdo_codigo;
    QString caj_codigo;
    qint64 number = 0;
};

// A saved document with its lines, as the receipt prints it and the window loads it:
// the company and location columns, every column of desembolsos_caja, the document
// type's tdo_formato_impresion, tdo_descripcion, tdo_tipo, tdo_debito_credito and
// tdo_autorizar (lower case); lines in item order with the catalogue's description
// of their account as cat_descripcion_1.
struct SavedDisbursement {
    Row header;
    QList<Row> lines;
};
std::optional<SavedDisbursement> LoadSavedDisbursement(SessionContext ctx, const DisbursementKey& key);

// The saved document as the window shows it: the stored concept text stays, the
// lines are those stored (the catalogue's descriptions), amounts formatted.
DisbursementDocument DisbursementFromSaved(const SavedDisbursement& saved);

}  // namespace quorbit
