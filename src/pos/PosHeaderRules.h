#pragma once

#include "pos/PosSale.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// The checks run when a header field of the point of sale is left. Each fills the
// sale's header and the window's shared values, refuses with a Refusal whose focus
// is the field to correct, and returns what the window shows or enables. Every
// typed value is bound: a code holding a quote is looked up as that text.

// The document type's row of the current company; none for an unknown code.
std::optional<Row> PosDocumentTypeRow(SessionContext ctx, const QString& code);

struct DocumentTypeFacts {
    bool known = false;
    bool affectsReceivables = false;  // tdo_afecta_cxc: the customer name is not typed
    bool dateEditable = false;        // tdo_modificar_fecha
};

// The refusal of another type over a stored sale on screen: its number and fiscal
// number are its own type's, and a sale of the new type is a new sale.
QString StoredSaleTypeChangeText();

// Leaving the document type: at most 4 characters; the type of a stored sale on
// screen (a number shown) stays as stored (StoredSaleTypeChangeText, the stored type
// shown again); the user's default invoice type or the fiscal-value type when either
// is set; an invoice type (FT) issuing NCF; its receipt type, next free number and
// flags.
DocumentTypeFacts DocumentTypeExit(SessionContext ctx, PosSale& sale, PosFormState& state);

// Whether the point of sale opens a document of this type handed over by another
// window (its row of tipos_documentos): a sale, an invoice type (FT) on the debit
// side. A down-payment receipt (FT on the credit side) is the receipt window's.
bool PosOpensDocumentType(const Row& type);

struct CustomerFacts {
    bool changed = false;       // another customer than the last read: the advances are emptied
    bool hasAdvances = false;   // "Anticipo" is enabled
};

// Leaving the customer field: the code (shorter than 9 characters) or an RNC or
// cédula of a customer, refused for the default cash customer on a credit type and
// for a customer with suspended credit on a credit type; the customer's flags
// (ITBIS, offers, discounts, commission, cash-customer data) and receipt type.
// Another customer than the last accepted empties the advances applied. With a
// saved sale on screen (a sale number) of a type outside receivables, the sale's
// walk-in row gives the name and the cash-customer data.
CustomerFacts CustomerExit(SessionContext ctx, PosSale& sale, PosFormState& state);

// Leaving the fiscal receipt type: only e-CF types (the first letter "e" in any case).
void ReceiptTypeExit(SessionContext ctx, PosSale& sale, const PosFormState& state);

// Leaving the seller: his name; "Vendedor no encontrado. Por favor verifique." for
// an unknown code.
void SellerExit(SessionContext ctx, PosSale& sale);

// Leaving the drawer: an open drawer (or any drawer while a saved sale is on
// screen) gives the shift and, when the document type is blank, the drawer's type.
void DrawerExit(SessionContext ctx, PosSale& sale, PosFormState& state);

// How the buyer's RNC or cédula was resolved.
enum class BuyerSource { None, TaxpayerRegistry, Customer, WalkInCustomer, NewCustomer };

// Leaving the buyer's RNC or cédula: 9 or 11 characters without dashes; the
// taxpayer registry's name (when a registry is given), else a customer of that RNC
// or cédula, taken with his own flags and checks as the customer field takes him,
// else a walk-in buyer of an earlier sale, else (on a Yes) a new buyer whose name is
// typed. Questions are asked through the session's prompt. For a customer found,
// `customerFacts` (when given) receives what the customer field would return.
BuyerSource RncExit(SessionContext ctx, PosSale& sale, PosFormState& state, Database* taxpayerRegistry,
                    CustomerFacts* customerFacts = nullptr);

}  // namespace quorbit
