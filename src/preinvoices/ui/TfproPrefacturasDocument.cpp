// The pre-invoice window's header exits, payment plan, delivery option, load,
// take-over of a quotation and save.

#include "preinvoices/ui/TfproPrefacturas.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "posting/WarehouseStock.h"
#include "preinvoices/InterestTransparentPreInvoiceStore.h"
#include "preinvoices/PreInvoiceLoad.h"
#include "preinvoices/PreInvoicePaymentPlan.h"
#include "preinvoices/PreInvoiceSave.h"
#include "preinvoices/QuotationRules.h"
#include "preinvoices/ui/PreInvoicePrinting.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/OrderNumbersPanel.h"
#include "sales/ui/Tfframeprefacturas.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentNumbering.h"
#include "session/TaxpayerRegistry.h"
#include "session/TextHelpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Money is shown in the boxes with two decimals through this one helper, so rate, plan and
// conversion texts share a format.
QString AmountText(const Money& amount) { return amount.toText(2); }

// The amount typed in a box; a text that is no number is refused, the cursor back in
// `box`.
Money TypedMoney(const QString& text, const QString& box)
{
    // The typed amount is rounded to two decimals so that it can be compared with plan amounts, as
    // the check in BitBtn3Click does.
    return TypedAmount(text, box).roundTo2Decimals();
}

}  // namespace

// ---------------------------------------------------------------------------
// Header exits

void TfproPrefacturas::editTdo_codigoExit()
{
    // The description box is emptied before the lookup, so an empty or unknown code leaves no
    // description of the type chosen earlier. An empty code ends here without refusal, and the
    // flags taken from the last type stay as they are.
    const QString code = edit(QStringLiteral("editTdo_codigo"))->text().trimmed();
    setText(QStringLiteral("editDocumento"), QString());
    if (code.isEmpty())
        return;
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        const LookupResult type = FindDocumentType(ctx, code);
        setText(QStringLiteral("editDocumento"), type.text);
        // found() has to be tested first because the row is read only when there is one. The kind
        // is compared trimmed and in upper case, so " pf " passes as PF.
        if (!type.found() || type.row->text(QStringLiteral("tdo_tipo")).trimmed().toUpper() != QLatin1String("PF"))
            throw Refusal(QStringLiteral("Este documento debe ser tipo Prefactura."))
                .withFocus(QStringLiteral("editTdo_codigo"));
        const bool dateEditable = type.row->flag(QStringLiteral("tdo_modificar_fecha"));
        // The type decides whether the date may be typed. The box and the document both get the
        // answer, so that they agree.
        edit(QStringLiteral("editPrf_Fecha"))->setReadOnly(!dateEditable);
        m_pre.sale.dateEditable = dateEditable;
        m_pre.sale.documentIssuesNcf = type.row->flag(QStringLiteral("tdo_ind_ncf"));
        try {
            // This number is only a forecast for the operator. The number the document really gets
            // is the one save() takes from the save's result.
            setText(QStringLiteral("edittrs"), QString::number(NextFreeInvoiceNumber(ctx, code)));
        } catch (Refusal& refusal) {
            // The numbering routine does not know this window's boxes, so its refusal is passed on
            // with the type box added as the place for the cursor.
            throw refusal.withFocus(QStringLiteral("editTdo_codigo"));
        }
    });
}

void TfproPrefacturas::editPrf_FechaExit()
{
    // An empty date is accepted here. Only a text that does not read as a valid date is refused.
    if (edit(QStringLiteral("editPrf_Fecha"))->text().trimmed().isEmpty() || typedDate().isValid())
        return;
    runExit([] { throw Refusal(QString::fromUtf8("Fecha no válida.")).withFocus(QStringLiteral("editPrf_Fecha")); });
}

void TfproPrefacturas::editAlm_CodigoExit()
{
    // The grid state takes the warehouse code before the lookup, so emptying the box also empties
    // the warehouse the grid works with.
    const QString code = edit(QStringLiteral("editAlm_Codigo"))->text().trimmed();
    setText(QStringLiteral("editAlmacen"), QString());
    m_state->warehouse = code;
    if (code.isEmpty())
        return;
    runExit([&] {
        const LookupResult warehouse = FindWarehouse(m_dm, code, true);
        setText(QStringLiteral("editAlmacen"), warehouse.text);
        // A warehouse can exist and still be refused: it must also belong to the session's current
        // location.
        if (!WarehouseBelongsToLocation(m_dm.context(), code, m_dm.session().CurrentLocation))
            throw Refusal(QString::fromUtf8("Este almacén no es válido para la localidad actual."))
                .withFocus(QStringLiteral("editAlm_Codigo"));
    });
}

void TfproPrefacturas::editcaj_codigoExit()
{
    // The shift is cleared in both places before the lookup, so an empty or unknown cash box
    // cannot leave the shift of the one typed before.
    m_cashShift.clear();
    m_pre.sale.drawerShift.clear();
    const QString code = edit(QStringLiteral("editcaj_codigo"))->text().trimmed();
    if (code.isEmpty())
        return;
    runExit([&] {
        const LookupResult box = FindCashRegister(m_dm.context(), code);
        if (!box.found())
            throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(QStringLiteral("editcaj_codigo"));
        m_cashShift = box.row->text(QStringLiteral("caj_turno")).trimmed();
        m_pre.sale.drawerShift = m_cashShift;
    });
}

void TfproPrefacturas::editClt_CodigoExit()
{
    // The defaults are put in before the lookup because a customer that is not found returns early
    // and keeps them. With the customerOffersAndRelatedParty policy the ITBIS default is true for
    // any code; without it, it is true for an empty code and false for a typed one until the
    // customer's row says otherwise.
    SaleDocument& d = m_pre.sale;
    const QString code = edit(QStringLiteral("editClt_Codigo"))->text().trimmed();
    // Without the customer's offers flag and group offers always apply and nobody is
    // a related party; there a customer not found pays no ITBIS.
    d.customerPaysItbis = m_policy.customerOffersAndRelatedParty || code.isEmpty();
    d.customerGetsOffers = true;
    d.customerIsRelatedParty = false;
    d.clt_codigo = code;
    if (code.isEmpty())
        return;
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        // A saved document keeps the name, phone, address and RNC it was saved with.
        const bool newDocument = edit(QStringLiteral("editPrf_Codigo"))->text().trimmed().isEmpty();
        const LookupResult customer = FindCustomer(ctx, code, newDocument);
        // A customer not found is not refused here: the defaults above stand and the name, phone,
        // address and RNC boxes keep their text.
        if (!customer.found())
            return;
        if (newDocument) {
            setText(QStringLiteral("editCliente"), customer.text);
            setText(QStringLiteral("editclt_telefono"), customer.row->text(QStringLiteral("clt_telefono")));
            setText(QStringLiteral("editclt_direccion"), customer.row->text(QStringLiteral("clt_direccion")));
            setText(QStringLiteral("editclt_rnc"), customer.row->text(QStringLiteral("clt_rnc")).trimmed());
        }
        // Unlike the name and address, the tax and offer flags are read from the customer's
        // current row for saved documents too.
        d.customerPaysItbis = customer.row->flag(QStringLiteral("clt_paga_itbis"));
        if (!m_policy.customerOffersAndRelatedParty)
            return;
        d.customerGetsOffers = customer.row->flag(QStringLiteral("clt_aplica_oferta"));
        const QString group = customer.row->text(QStringLiteral("cgr_codigo")).trimmed();
        // A customer without a group, or with one that is not found, stays an unrelated party.
        if (!group.isEmpty()) {
            const LookupResult found = FindCustomerGroup(ctx, group);
            d.customerIsRelatedParty = found.found() && found.row->flag(QStringLiteral("cgr_indicador_relacionado"));
        }
    });
}

void TfproPrefacturas::editclt_rncExit()
{
    const QString rnc = edit(QStringLiteral("editclt_rnc"))->text();
    if (rnc.trimmed().isEmpty())
        return;
    runExit([&] {
        const QString id = TaxpayerIdWithoutDashes(rnc).trimmed();
        // The length is counted after the dashes are taken out: 000-0000000-0 is 13 characters as
        // typed and 11 here, so it passes. Only the length is tested at this point.
        if (id.size() != 9 && id.size() != 11)
            throw Refusal(QStringLiteral("STOP!!! Este RNC no es válido")).withFocus(QStringLiteral("editclt_rnc"));
        // Without the registry the length check is the whole validation, and the customer's name
        // stays as it is.
        if (!m_dm.session().TaxpayerRegistryAvailable)
            return;
        // A registered name replaces whatever the customer box held, including the name put there
        // by the customer's exit.
        if (const std::optional<QString> name = RegisteredTaxpayerName(m_dm.registry(), id)) {
            setText(QStringLiteral("editCliente"), *name);
            return;
        }
        // Answering no keeps the operator in the RNC box. The focus is set by hand because
        // SilentAbort, unlike a Refusal, is thrown without a box to return to.
        if (!m_dm.prompt().confirm(QStringLiteral("RNC no encontrado en DGII. Desea continuar de todos modos?"))) {
            focusOn(QStringLiteral("editclt_rnc"));
            throw SilentAbort();
        }
    });
}

void TfproPrefacturas::editVen_CodigoExit()
{
    const QString code = edit(QStringLiteral("editVen_Codigo"))->text().trimmed();
    setText(QStringLiteral("editVendedor"), QString());
    if (code.isEmpty())
        return;
    // The row is kept outside the lambda so that the type change below runs after this exit has
    // ended. If the lookup is refused, it stays empty and the type is left alone.
    std::optional<Row> seller;
    runExit([&] {
        const LookupResult found = FindSeller(m_dm.context(), code, true);
        setText(QStringLiteral("editVendedor"), found.text);
        seller = found.row;
    });
    // The seller's own pre-invoice type becomes the document's; a loaded document
    // keeps the type it is stored under.
    const QString type = seller ? seller->text(QStringLiteral("tdo_codigo_prf")).trimmed() : QString();
    if (!m_policy.sellerSetsDocumentType || type.isEmpty() || !m_pre.sale.loadedKey.isEmpty())
        return;
    // Putting text in a box from code does not leave that box, so its exit is called explicitly
    // afterwards to refresh the description, date rule and next number.
    m_exits.run([&] { setText(QStringLiteral("editTdo_codigo"), type); });
    editTdo_codigoExit();
}

void TfproPrefacturas::editCpa_CodigoExit()
{
    SaleDocument& d = m_pre.sale;
    // The days go back to 0 before the lookup, so an empty or unknown term counts as cash and
    // btndesgloseClick refuses a payment plan for it.
    d.paymentTermDays = 0;
    const QString code = edit(QStringLiteral("editCpa_Codigo"))->text().trimmed();
    d.cpa_codigo = code;
    setText(QStringLiteral("editcondicionpago"), QString());
    if (code.isEmpty()) {
        setInterestBlockForTerm(0, false);
        return;
    }
    runExit([&] {
        const LookupResult term = FindPaymentTerm(m_dm.context(), code, true);
        setText(QStringLiteral("editcondicionpago"), term.text);
        d.paymentTermDays = int(term.row->integer(QStringLiteral("cpa_dias")));
        const QString customer = edit(QStringLiteral("editClt_Codigo"))->text().trimmed();
        // The default cash customer cannot buy on credit: a term of 30 days with that customer is
        // refused, while one of 0 days passes. An empty customer box passes too. The interest
        // block is touched only after this check, so a refused term leaves it unchanged.
        if (d.paymentTermDays > 0 && !customer.isEmpty() && customer == d.defaultCashCustomer.trimmed())
            throw Refusal(QString::fromUtf8("STOP!!! No puede usar este cliente en una PreFactura a crédito!!!"))
                .withFocus(QStringLiteral("editClt_Codigo"));
        setInterestBlockForTerm(d.paymentTermDays, true);
    });
}

void TfproPrefacturas::setInterestBlockForTerm(int termDays, bool termGiven)
{
    // Windows without interest in their prices do not use these boxes, so the term has no effect
    // on them.
    if (!m_policy.interestInPrices)
        return;
    // A company percent of 0 means there is none, and the rate already typed is kept. The
    // instalments and the initial amount are left alone in both cases.
    if (termGiven && termDays > 0) {
        // On credit the company's percent, when it has one, is the rate.
        if (m_state->interestRate > 0)
            setText(QStringLiteral("editInteres"), QString::number(m_state->interestRate));
        return;
    }
    // A cash term and an empty term end alike: percent, instalments and initial amount are
    // emptied, so no financing terms survive from an earlier credit term.
    for (const char* name : {"editInteres", "editcuotas1", "editMontoInicial"})
        setText(QString::fromLatin1(name), QString());
}

void TfproPrefacturas::editTdo_Codigo_ReferenciaExit()
{
    // This exit only shows the description. Whether the reference can be used is left to the
    // take-over that starts from the reference number's exit.
    const QString code = edit(QStringLiteral("editTdo_Codigo_Referencia"))->text().trimmed();
    setText(QStringLiteral("editDocumentoReferencia"), QString());
    if (code.isEmpty())
        return;
    runExit([&] { setText(QStringLiteral("editDocumentoReferencia"), FindDocumentType(m_dm.context(), code).text); });
}

void TfproPrefacturas::editmon_codigoExit()
{
    const QString code = edit(QStringLiteral("editmon_codigo"))->text().trimmed();
    if (code.isEmpty())
        return;
    runExit([&] {
        const SessionContext ctx = m_dm.context();
        // The rate is looked up for the date typed in the document, so the date box should be
        // filled in before the currency is left.
        const std::optional<double> rate = QuotationCurrencyRate(ctx, code, typedDate());
        if (!rate)
            throw Refusal(QStringLiteral("Esta moneda no existe.")).withFocus(QStringLiteral("editmon_codigo"));
        // The rate is shown with two decimals, so 58.456 becomes 58.46. It must be in its box
        // before readScreen() runs, because the recalculation works on the document as read from
        // the boxes.
        setText(QStringLiteral("editmon_tasa"), AmountText(Money::fromDouble(*rate, Rounding::RoundTo2Decimals())));
        // The prices follow the currency.
        readScreen();
        // The window with interest in its prices has its own recalculation, since its state also
        // carries the financing terms. Both get the session's shared price currency, which tells
        // them what the present prices are expressed in.
        const PreInvoiceRecalculation r =
            m_interest ? InterestTransparentPreInvoiceCurrencyChanged(ctx, m_pre.sale, *m_interest, *m_priceCurrency)
                       : PreInvoiceCurrencyChanged(ctx, m_pre.sale, *m_state, *m_priceCurrency);
        showGrid(r.totals);
    });
    // This runs even when the currency was refused, so the conversion label is always worked out
    // from what the boxes hold now.
    editmon_tasaExit();
}

void TfproPrefacturas::editmon_tasaExit()
{
    const QString currency = edit(QStringLiteral("editmon_codigo"))->text().trimmed();
    const double rate = typedRate();
    // The converted total appears only for a currency other than the company's, and the test for a
    // positive rate also prevents a division by zero. With a net total of 5900.00 and a rate of
    // 59, a currency typed as USD gives "USD: 100.00".
    if (currency != m_dm.session().CompanyCurrency.trimmed() && rate > 0) {
        const Money converted =
            Money::fromDouble(m_panel->shownNetTotal().toDouble() / rate, Rounding::RoundTo2Decimals());
        lblConversion->setText(currency + QStringLiteral(": ") + AmountText(converted));
        lblConversion->show();
        return;
    }
    lblConversion->clear();
    lblConversion->hide();
}

// ---------------------------------------------------------------------------
// Load and take-over

void TfproPrefacturas::editPrf_CodigoExit()
{
    // The number box decides what the window holds: empty means a new document, and a number loads
    // the pre-invoice stored under that number and the type in the type box. The type must
    // therefore be right before this exit runs.
    const QString typed = edit(QStringLiteral("editPrf_Codigo"))->text().trimmed();
    if (typed.isEmpty()) {
        // The screen holds a new document again; one shown as authorised or applied
        // stays unsavable.
        m_pre.sale.loadedKey = InvoiceKey();
        if (m_pre.header.stateWord != QLatin1String("A"))
            setSaveButtons(true);
        setReferenceEditable(true);
        // The reference on screen belonged to the document just left, so a new one starts without
        // it.
        m_exits.run([this] {
            setText(QStringLiteral("editTdo_Codigo_Referencia"), QString());
            setText(QStringLiteral("editDocumentoReferencia"), QString());
            setText(QStringLiteral("editPrf_Codigo_Referencia"), QString());
        });
        return;
    }
    const QString type = edit(QStringLiteral("editTdo_codigo"))->text().trimmed();
    const qint64 number = typed.toLongLong();
    runExit([&] {
        PreInvoiceLoadResult loaded;
        // Both loads return their result before anything in the window changes, so a load that
        // throws leaves the document on screen as it was.
        if (m_interest) {
            InterestTransparentPreInvoiceLoad load = LoadInterestTransparentPreInvoice(m_dm.context(), type, number);
            loaded = std::move(load.result);
            // The stored terms are remembered as those the lines were priced with, and the save
            // prices lines again when the header's terms differ from them. The external codes flag
            // is not taken from the stored terms but from the session.
            load.storedTerms.externalCodes = m_dm.session().ExternalCodesFlag;
            m_interest->pricedTerms = load.storedTerms;
        } else {
            loaded = LoadPreInvoice(m_dm.context(), type, number);
        }
        // The settings and the default cash customer belong to the window and not to the stored
        // document. They are set aside because the assignment below replaces the whole value, and
        // the payment term's exit still needs the cash customer for its credit check.
        const InvoiceSettings settings = m_pre.sale.settings;
        const QString cashCustomer = m_pre.sale.defaultCashCustomer;
        m_pre = std::move(loaded.preInvoice);
        m_pre.sale.settings = settings;
        m_pre.sale.defaultCashCustomer = cashCustomer;
        m_state->stateWord = m_pre.header.stateWord;
        m_state->saveEnabled = true;
        setReferenceEditable(false);
        // The delivery question is hidden after the box is set, so that it does not stay open over
        // a document whose answer is already stored.
        chkdelivery->setChecked(m_pre.header.delivery);
        pnldelivery->hide();
        for (const QString& message : loaded.messages)
            m_dm.prompt().warning(message);
        setSaveButtons(!loaded.readOnly);
        showGrid(m_pre.totals);
        showDocument();
        if (m_interest) {
            // The terms as stored; the payment term's exit below may change the rate.
            const FinancingBreakdown& plan = m_pre.sale.financing;
            setText(QStringLiteral("editInteres"), QString::number(m_pre.header.interestPercent));
            setText(QStringLiteral("editcuotas1"), QString::number(plan.instalments));
            // The header shows the initial as one amount, the sum of its parts: 1000.00 paid,
            // 500.00 as top-up and nothing unpaid give 1500.00. BitBtn3Click checks the typed
            // breakdown against this box.
            setText(QStringLiteral("editMontoInicial"),
                    AmountText(plan.initialPayment + plan.initialTopUp + plan.unpaidInitial));
        }
    });
    // Without a loaded key there is no stored document on screen, and the exits below have nothing
    // to complete.
    if (m_pre.sale.loadedKey.isEmpty())
        return;
    // The exits the load runs again: reference type, seller, term and warehouse.
    editTdo_Codigo_ReferenciaExit();
    // The loaded key is set by now, which keeps this exit from replacing the stored document type
    // with the seller's own.
    editVen_CodigoExit();
    editCpa_CodigoExit();
    editAlm_CodigoExit();
    focusOn(QStringLiteral("editClt_Codigo"));
}

void TfproPrefacturas::editPrf_Codigo_ReferenciaExit()
{
    const QString type = edit(QStringLiteral("editTdo_Codigo_Referencia"))->text().trimmed();
    const QString number = edit(QStringLiteral("editPrf_Codigo_Referencia"))->text().trimmed();
    // A quotation is taken over only into a new document. With a number in the pre-invoice box,
    // the reference is just shown.
    if (type.isEmpty() || number.isEmpty() || !edit(QStringLiteral("editPrf_Codigo"))->text().trimmed().isEmpty())
        return;
    // This stays false when the take-over is refused, so the header boxes are then left untouched.
    bool taken = false;
    runExit([&] {
        readScreen();
        // The take-over receives the document just read from the screen and returns a complete new
        // value, so m_pre changes only when the whole take-over went through.
        PreInvoice pi = m_interest ? TakeOverQuotationWithInterest(m_dm.context(), m_pre, type, number.toLongLong(),
                                                                   *m_interest)
                                   : TakeOverQuotation(m_dm.context(), m_pre, type, number.toLongLong());
        m_pre = std::move(pi);
        showGrid(m_pre.totals);
        taken = true;
    });
    if (!taken)
        return;
    // The header from the quotation, each box with its exit.
    const SaleDocument d = m_pre.sale;
    // These are copies on purpose. The exits below write into m_pre, and the currency's exit reads
    // the whole screen into it again, so references would see the quotation's values change
    // halfway through.
    const PreInvoiceHeader h = m_pre.header;
    m_exits.run([&] { setText(QStringLiteral("editClt_Codigo"), d.clt_codigo); });
    editClt_CodigoExit();
    // The name goes in after the customer's exit, because on a new document that exit puts the
    // registered name in the box and the quotation's own name has to win.
    m_exits.run([&] {
        setText(QStringLiteral("editCliente"), d.customerName);
        setText(QStringLiteral("editVen_Codigo"), d.ven_codigo);
    });
    editVen_CodigoExit();
    // The term follows the customer because its exit reads the customer box to refuse credit to
    // the default cash customer.
    m_exits.run([&] { setText(QStringLiteral("editCpa_Codigo"), d.cpa_codigo); });
    editCpa_CodigoExit();
    m_exits.run([&] { setText(QStringLiteral("editAlm_Codigo"), h.alm_codigo); });
    editAlm_CodigoExit();
    m_exits.run([&] {
        setText(QStringLiteral("editPrf_Concepto"), d.fac_concepto);
        setText(QStringLiteral("editmon_codigo"), d.mon_codigo);
    });
    editmon_codigoExit();
    // The currency's exit has just put the rate of the document's date in the box. The quotation's
    // rate replaces it here, and the rate's exit then renews the conversion label.
    setText(QStringLiteral("editmon_tasa"),
            AmountText(Money::fromDouble(d.exchangeRate, Rounding::RoundTo2Decimals())));
    editmon_tasaExit();
}

// ---------------------------------------------------------------------------
// Payment plan

void TfproPrefacturas::btndesgloseClick()
{
    if (m_pre.sale.paymentTermDays <= 0) {
        m_dm.prompt().warning(QString::fromUtf8("STOP!!! No puede hacer un desglose con una condición de contado."));
        return;
    }
    // The plan starts from the initial amount and instalments already typed in the header, so the
    // operator only has to split them.
    if (m_policy.interestInPrices) {
        setText(QStringLiteral("editinicial"), edit(QStringLiteral("editMontoInicial"))->text());
        setText(QStringLiteral("editcuotas"), edit(QStringLiteral("editcuotas1"))->text());
    }
    pnldesglose->show();
    pnldesglose->raise();
    // The cursor goes to the initial only when the totals could be worked out. Otherwise it stays
    // where the refusal put it.
    if (runExit([this] { GetTotalDesglose(); }))
        focusOn(QStringLiteral("editinicial"));
}

void TfproPrefacturas::GetTotalDesglose()
{
    QLineEdit* instalments = edit(QStringLiteral("editcuotas"));
    // There is at least one instalment, so the balance can always be divided; an empty box, 0 or a
    // negative number becomes 1.
    if (AmountTextToNumber(instalments->text(), instalments->objectName()) <= 0)
        instalments->setText(QStringLiteral("1"));
    FinancingBreakdown plan = typedPlan();
    // With external codes the lines carry no interest: the balance carries it.
    double balanceFactor = 1;
    // The factor is 1 plus the percent times the header's instalments: 3 percent and 10
    // instalments give 1 + 3 / 100 * 10 = 1.30. In the other cases it stays 1 and the balance is
    // not raised.
    if (m_policy.interestInPrices && m_dm.session().ExternalCodesFlag)
        balanceFactor =
            1 + AmountTextToNumber(edit(QStringLiteral("editInteres"))->text(), QStringLiteral("editInteres")) / 100 *
                    AmountTextToNumber(edit(QStringLiteral("editcuotas1"))->text(), QStringLiteral("editcuotas1"));
    // The qualified name is required, since the unqualified one would find this method itself.
    // When the calculation returns false, the boxes are left as typed.
    if (!quorbit::GetTotalDesglose(plan, m_panel->shownNetTotal(), balanceFactor))
        return;
    // The top-up and the unpaid initial exclude each other on screen. With an initial of 500.00
    // the top-up is shown and the unpaid box emptied; with 0.00 it is the other way round.
    const bool withInitial = plan.initialPayment > Money();
    setText(QStringLiteral("editinicial"), AmountText(plan.initialPayment));
    setText(QStringLiteral("editcompletivoinicial"), withInitial ? AmountText(plan.initialTopUp) : QString());
    setText(QStringLiteral("editinicialnopagado"), withInitial ? QString() : AmountText(plan.unpaidInitial));
    // A valid due date stays as typed. The box is emptied only when the plan holds no date for it.
    if (!plan.topUpDue.isValid())
        setText(QStringLiteral("editvencecompletivo"), QString());
    if (!plan.unpaidInitialDue.isValid())
        setText(QStringLiteral("editvenceinicialnopagado"), QString());
    setText(QStringLiteral("editrestante"), AmountText(plan.remainder));
    setText(QStringLiteral("editcuotas"), QString::number(plan.instalments));
    setText(QStringLiteral("editmontocuota"), AmountText(plan.instalmentAmount));
}

// "Aceptar" of the plan: a box that holds no number refuses it, the cursor back in that
// box and the plan accepted before kept.
void TfproPrefacturas::BitBtn3Click()
{
    runExit([this] {
        const QString initial = QStringLiteral("editMontoInicial");
        // The comparison comes before the totals are worked out again, because that step rewrites
        // the plan's boxes and the check must see what the operator typed.
        if (m_policy.interestInPrices &&
            !InitialBreakdownMatches(typedPlan(), TypedMoney(edit(initial)->text(), initial)))
            throw Refusal(QStringLiteral("STOP!!! Hay una diferencia entre el total del inicial y su desglose."));
        GetTotalDesglose();
        // The plan is read again after the calculation, so the accepted one includes the remainder
        // and instalment just worked out. A refusal above leaves the previous plan in place and
        // the panel open.
        m_acceptedPlan = typedPlan();
        pnldesglose->hide();
    });
}

void TfproPrefacturas::BitBtn4Click()
{
    for (const char* name : {"editinicial", "editcompletivoinicial", "editvencecompletivo", "editinicialnopagado",
                             "editvenceinicialnopagado"})
        setText(QString::fromLatin1(name), QString());
    // Cancelling returns to a plan without an initial and with one instalment, then works out its
    // totals. The plan accepted earlier is not changed here.
    setText(QStringLiteral("editcuotas"), QStringLiteral("1"));
    if (!runExit([this] { GetTotalDesglose(); }))
        return;
    // Only the window with interest in its prices closes the panel on cancel; the other one leaves
    // it open with the reset figures.
    if (m_policy.interestInPrices)
        pnldesglose->hide();
}

// ---------------------------------------------------------------------------
// Orders, delivery, picker

void TfproPrefacturas::btnOrdenClick() { m_orders->open(); }

void TfproPrefacturas::chkdeliveryClick()
{
    // Ticking the box opens the question. Unticking it changes nothing here.
    if (chkdelivery->isChecked())
        pnldelivery->show();
}

void TfproPrefacturas::BitBtn1Click()
{
    // The lines must match the grid before they are marked, so the screen is read first. If that
    // is refused, the question stays open.
    if (!runExit([this] { readScreen(); }))
        return;
    // Every line goes out by delivery note, unless delivery notes are informative.
    if (!m_informativeDeliveryNotes) {
        // The lines are changed directly in the document, so the panel has to be told to show them
        // again.
        for (SaleLine& line : m_pre.sale.lines)
            line.deliveredLater = true;
        m_panel->showLines();
    }
    pnldelivery->hide();
}

void TfproPrefacturas::BitBtn2Click()
{
    chkdelivery->setChecked(false);
    // The grid's state keeps its own delivery flag, which is cleared together with the box.
    m_state->delivery = false;
    pnldelivery->hide();
}

void TfproPrefacturas::btnverClick()
{
    fraprefacturas->show();
    fraprefacturas->raise();
    RunAction(m_dm.prompt(), [this] { fraprefacturas->btnaceptarClick(); });
}

void TfproPrefacturas::fraprefacturasbtn1Click()
{
    const std::optional<PreInvoiceKey> chosen = fraprefacturas->currentKey();
    if (!chosen)
        return;
    // Both halves of the key are in their boxes before either exit runs. The type's exit goes
    // first and the number's exit then loads with that type.
    m_exits.run([&] {
        setText(QStringLiteral("editTdo_codigo"), chosen->tdo_codigo);
        setText(QStringLiteral("editPrf_Codigo"), QString::number(chosen->prf_codigo));
    });
    editTdo_codigoExit();
    editPrf_CodigoExit();
}

// ---------------------------------------------------------------------------
// Save and print

bool TfproPrefacturas::save()
{
    // The flag is lowered first, so each early return below leaves the save marked as not done for
    // btnGrabarClick and the tests.
    m_saveSucceeded = false;
    // The button's state doubles as the permission to save, so a call that does not come from the
    // button is held to the same rule.
    if (!btnGrabar->isEnabled())
        return false;
    // A cell still being edited is committed first; otherwise its last typed value would be
    // missing from the document.
    grid()->commitEditor();
    if (!m_panel->typedCellsRead() || !m_panel->rowsComplete())
        return false;
    // This is noted before the save because the key is filled in afterwards, and the failure path
    // needs to know how the document started.
    const bool isNew = m_pre.sale.loadedKey.isEmpty();
    PreInvoiceSaveResult result;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // A box that holds no number refuses the save, the cursor back in it.
        readScreen();
        const SessionContext ctx = m_dm.context();
        if (m_interest) {
            // Lines priced with other terms than the header's are priced again; every
            // line and the totals recomputed. There is no expected-interest question.
            const PreInvoiceRecalculation r = PrepareInterestTransparentPreInvoiceSave(ctx, m_pre.sale, *m_interest);
            // The new totals go into the document before it is saved, so the stored header agrees
            // with the recomputed lines and with what the grid shows.
            m_pre.totals = r.totals;
            showGrid(r.totals);
            showPlan(m_pre.sale.financing);
            result = SavePreInvoice(ctx, m_pre, AcceptingInterest());
            return;
        }
        // Every line and the totals recomputed, the expected interest checked.
        const PreInvoiceRecalculation r = recalcular(ctx, m_pre.sale, *m_state, true);
        m_pre.totals = r.totals;
        showGrid(r.totals);
        // The save's checks come first; a save that needs the interest question
        // answered writes nothing until it is.
        result = SavePreInvoice(ctx, m_pre);
        if (!result.declined)
            return;
        // Refusing the interest ends the save as a failed action with nothing written. Accepting
        // it leads to a second call, this time with the interest accepted.
        if (!ConfirmPreInvoiceInterest(ctx, r))
            throw SilentAbort();
        result = SavePreInvoice(ctx, m_pre, AcceptingInterest());
    });
    if (!done) {
        // A new document that failed holds no number: the next save takes its own.
        if (isNew)
            setText(QStringLiteral("editPrf_Codigo"), QString());
        focusOn(done.focus);
        return false;
    }
    if (!result.saved)
        return false;
    // The document on screen is the saved one from now on.
    const QString savedType =
        m_pre.sale.loadedKey.isEmpty() ? m_pre.sale.tdo_codigo : m_pre.sale.loadedKey.tdo_codigo;
    // From here the document counts as stored, so another save no longer treats it as new. A
    // document that was loaded keeps its stored type even if the type box says something else.
    m_pre.sale.loadedKey = InvoiceKey{savedType, result.number};
    m_pre.sale.fac_codigo = result.number;
    m_exits.run([&] { setText(QStringLiteral("editPrf_Codigo"), QString::number(result.number)); });
    // The key is already set at this point, so a later attempt works on the same document.
    // Returning false here also keeps the callers from clearing or printing.
    if (!result.authorisationRefusal.isEmpty()) {
        // Saved, not authorised: the shortage is shown and the document stays on screen.
        m_dm.prompt().warning(result.authorisationRefusal);
        return false;
    }
    if (result.authorised)
        setSaveButtons(false);
    m_dm.prompt().info(QStringLiteral("Proceso terminado satisfactoriamente."));
    m_saveSucceeded = true;
    // The automatic ticket has its own error handling, so a ticket that fails does not turn the
    // finished save into a failed one.
    if (m_policy.ticket && m_automaticTicket == QLatin1String("s"))
        btnTicketClick();
    return true;
}

void TfproPrefacturas::btnGrabarClick()
{
    save();
    // The document must stay on screen during save-and-print because the print request is read
    // from the boxes, hence the test of the mode.
    if (m_saveSucceeded && !m_saveAndPrintMode && m_policy.saveClears)
        btnLimpiarClick();
}

void TfproPrefacturas::btngrabarlimpiarClick()
{
    // The policy gives this button its meaning. Where the plain save does not clear, it saves and
    // clears; where it does, it saves and prints, and any clearing is left to btnImprimirClick.
    if (!m_policy.saveClears) {
        // "Grabar y Limpiar": the window is cleared once the save succeeded.
        if (save())
            btnLimpiarClick();
        return;
    }
    m_saveAndPrintMode = true;
    if (save())
        btnImprimirClick();
    m_saveAndPrintMode = false;
}

PreInvoicePrintRequest TfproPrefacturas::printRequest()
{
    PreInvoicePrintRequest request;
    request.documentType = edit(QStringLiteral("editTdo_codigo"))->text();
    request.numberText = edit(QStringLiteral("editPrf_Codigo"))->text();
    request.cashBox = edit(QStringLiteral("editcaj_codigo"))->text();
    request.showPrices = cbprecio->isChecked();
    request.pricesWithInterest = m_policy.printsWithInterest;
    // The operator's own cash box: an unauthorised document printed without one takes it.
    const QString user = m_dm.session().CurrentUser.trimmed();
    // Without a current user, or with one that is not found, the operator's cash box stays empty
    // in the request.
    if (!user.isEmpty())
        if (const LookupResult found = FindUser(m_dm.context(), user); found.found())
            request.operatorCashBox = found.row->text(QStringLiteral("caj_codigo")).trimmed();
    return request;
}


PreInvoicePrinter& TfproPrefacturas::printer()
{
    // The printer is created on first use and then kept, so an output put on it by a test is still
    // there for later prints.
    if (!m_printer)
        m_printer = std::make_unique<PreInvoicePrinter>(this);
    return *m_printer;
}

void TfproPrefacturas::btnImprimirClick()
{
    PreInvoicePrintResult result;
    const ActionResult done =
        RunAction(m_dm.prompt(), [&] { result = printer().print(m_dm.context(), printRequest()); });
    if (!done) {
        focusOn(done.focus);
        return;
    }
    // The print may have settled on another cash box than the one typed, so the box is brought in
    // line with it.
    if (result.cashBox != edit(QStringLiteral("editcaj_codigo"))->text())
        m_exits.run([&] { setText(QStringLiteral("editcaj_codigo"), result.cashBox); });
    // Printing can post the document, and a posted one can no longer be saved from this window.
    if (result.posted)
        setSaveButtons(false);
    // A print ends with the window cleared for the next operator, except where the
    // window keeps the document it printed.
    if (result.end == PreInvoicePrintEnd::Printed && !m_policy.printsWithInterest)
        btnLimpiarClick();
}

void TfproPrefacturas::btnTicketClick()
{
    // The ticket is built from the same request as the print; the setting "s" asks for the
    // preview. It neither clears the window nor changes the save buttons.
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        printer().ticket(m_dm.context(), printRequest(), m_ticketPreview == QLatin1String("s"));
    });
    if (!done)
        focusOn(done.focus);
}

}  // namespace quorbit
