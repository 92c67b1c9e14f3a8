#pragma once

#include "preinvoices/PreInvoiceDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>

namespace quorbit {

// The question the save needs answered first, when a credit pre-invoice's net total
// is below what its costs, margins and the expected interest call for.
extern const QString kPreInvoiceInterestQuestion;

// Whether the save must ask kPreInvoiceInterestQuestion: on a credit term (term days
// above 0) for a customer that is not a related party, when the net total is below
// the expected amount: each line's (1 + the article's credit margin / 100) x unit cost
// x (1 + the article's ITBIS / 100) x quantity (articles without a margin add
// nothing), plus instalments x the interest percent of what that leaves after the
// down payment (initial, top-up and unpaid initial). Reads each line's article.
bool PreInvoiceInterestQuestionApplies(SessionContext ctx, const PreInvoice& preInvoice);

// The steps of the save's transaction, in order: a hook called after each (tests
// stop the save there).
enum class PreInvoiceSaveStep { Number, Header, WalkIn, Lines, Audit };

struct PreInvoiceSaveOptions {
    // The answer to kPreInvoiceInterestQuestion, asked by the caller before the save
    // when PreInvoiceInterestQuestionApplies: without a Yes the save writes nothing.
    bool interestAccepted = false;
    std::function<void(PreInvoiceSaveStep)> afterStep;
};

// Options with the interest question answered Yes.
inline PreInvoiceSaveOptions AcceptingInterest()
{
    PreInvoiceSaveOptions options;
    options.interestAccepted = true;
    return options;
}

struct PreInvoiceSaveResult {
    bool saved = false;          // the document's transaction committed
    bool declined = false;       // the interest question was not answered Yes: nothing written
    qint64 number = 0;           // prf_codigo written
    qint64 idprefactura = 0;
    bool inserted = false;       // a new document ("insertando"), not a rewrite ("modificando")
    bool authorised = false;     // the document type authorises at save, and the posting committed
    // The posting's refusal (the stock shortage) when the authorisation failed after
    // the document was saved: the document stays saved, unauthorised.
    QString authorisationRefusal;
};

// Saves the pre-invoice ("Grabar").
//
// Checks, in this order, each refused with a Refusal whose focus names the control:
// the document type ("Debe especificar un tipo de documento", editTdo_codigo), which
// must be a pre-invoice type ("Este documento debe ser tipo Prefactura."); the date
// ("Debe especificar una fecha.", editPrf_Fecha); the warehouse ("Debe especificar un
// almacen.!", editAlm_Codigo); the customer's name ("Debe especificar un cliente.",
// editCliente); the seller ("Debe especificar un Vendedor.", editVen_Codigo); the
// default cash customer on a credit term ("STOP!!! No puede usar este cliente en una
// PreFactura a crédito!!!", editClt_Codigo). A
// document shown as authorised or applied (state word "A") is not saved (nothing
// happens). A type that requires an NCF type needs one ("STOP!!! Debe digitar un
// tipo de ncf.", editncf_codigo), unless its prices carry the interest (it has
// no fiscal receipt type). Then the interest question's answer (above).
//
// One transaction (joined when the connection has one open): the number (a loaded
// document keeps its own and its type, whatever the screen's type box says since; any
// other document is new and takes the type's next number, so a number left on screen
// by a failed save is never written over), the header, the walk-in row when the type
// does not affect receivables (WriteSaleWalkIn), the lines, and the audit row
// ("insertando"/"modificando", comment "Delivery: S"/"N"). A loaded document that is
// no longer stored, or that was authorised or applied since, is refused. Anything
// that fails rolls back what was written: the sequence gives its number back.
//
// Then, when the type's tdo_autorizar is 'S', a second transaction posts the document
// to inventory (PostPreInvoiceInventory with the cash box): a refusal of it (the stock
// shortage) rolls back the posting alone and comes back in authorisationRefusal.
PreInvoiceSaveResult SavePreInvoice(SessionContext ctx, const PreInvoice& preInvoice,
                                    const PreInvoiceSaveOptions& options = {});

}  // namespace quorbit
